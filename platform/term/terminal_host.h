// The terminal host (ncursesw) that LEXIDRIL runs on. Until the program sets 80x25 text mode,
// console text goes to standard error as ordinary lines and standard-output text to standard
// output (UTF-8). Text mode enters full-screen on the terminal's alternate screen, where the
// machine's 80x25 cells are drawn with their colours and the cursor; the program's screen
// restore leaves it, so the terminal shows again what it showed before the program started.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/hostutil.h"
#include "platform/audio/speaker.h"

struct screen;  // curses' SCREEN

namespace pc::term {

class TerminalHost : public Host {
 public:
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void present(Machine& m) override;
  void waitForKey(Machine& m) override;
  void pollKeys(Machine& m) override;
  void sleep(Machine& m, std::int64_t delay_ms) override;
  std::int64_t now_ms() override { return monotonic_ms(); }
  std::uint64_t timeOfDay_ns() override { return nanosecondsSinceMidnight(); }
  void tone(int freq_hz) override { speaker_.tone(freq_hz); }
  void bell() override;
  void consoleText(std::string_view cp437) override;
  void stdoutText(std::string_view cp437) override;
  void textModeSet() override;
  void screenRestored() override { leaveFullScreen(); }

  // Called when the program has ended: leaves full-screen mode if it is up and shows the console
  // text that no screen restore has covered (the messages of an error stop).
  void finish();

 private:
  void enterFullScreen();
  void leaveFullScreen();
  // Reads keys into the machine: waits up to timeout_ms (-1: until one arrives). Returns true
  // when at least one key was queued.
  bool readKeys(Machine& m, int timeout_ms);
  bool bigEnough() const;
  void drawCells(Machine& m);
  short pairFor(std::uint8_t attr);

  bool fullScreen_ = false;
  screen* screen_ = nullptr;
  std::FILE* tty_ = nullptr;
  std::array<std::uint16_t, 80 * 25> shadow_{};
  bool shadowValid_ = false;  // shadow_ holds what the terminal shows
  bool drawnOnce_ = false;
  bool defaultChosen_ = false;
  std::uint8_t defaultAttr_ = 0x07;
  std::array<short, 256> pairs_{};
  short nextPair_ = 1;
  bool colours16_ = false;
  std::string pendingConsole_;  // console text not yet shown (see finish)
  audio::Speaker speaker_;
};

}  // namespace pc::term
