// The terminal host (ncursesw) that LEXIDRIL runs on. Until the program sets 80x25 text mode,
// console text goes to standard error as ordinary lines and standard-output text to standard
// output, in the character set of the user's locale (UTF-8 in the C and POSIX locales). Text mode
// enters full-screen on the terminal's alternate screen, where the machine's 80x25 cells are drawn
// with their colours and the cursor; the program's screen restore leaves it, so the terminal shows
// again what it showed before the program started. A terminal without an alternate screen keeps
// the exam screen; the cursor is then left on the line below it.
//
// Keys are read from the terminal directly and decoded by KeyDecoder (keymap.h). While the
// terminal is smaller than 80x25 only a notice is shown and every key is refused with the bell:
// nothing is typed into a screen the user cannot see, and no key is kept for later. The exam goes
// on where it was once the terminal is big enough. When the terminal hangs up (end of input), the
// program ends with exit code 1.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/hostutil.h"
#include "platform/audio/speaker.h"
#include "platform/term/keymap.h"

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
  // The terminal's bell; before the exam screen it is kept in order with the console text.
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
  // when at least one key was queued. Ends the program when the terminal has hung up.
  bool readKeys(Machine& m, int timeout_ms);
  void deliver(Machine& m, const std::vector<int>& codes, bool& got);
  void resized(Machine& m);
  bool bigEnough() const;
  void drawCells(Machine& m);
  void drawPage(const CodePage& page);  // glyph_ and lineDrawing_ for the page's codes
  short pairFor(std::uint8_t attr);
  // Codes of the page last drawn in (page_) in the terminal's character set.
  std::string forTerminal(std::string_view cp437) const;
  void writeTty(const std::string& s);

  bool utf8_ = true;  // the terminal's character set is UTF-8
  bool fullScreen_ = false;
  screen* screen_ = nullptr;
  std::FILE* tty_ = nullptr;
  int ttyFd_ = -1;
  KeyDecoder decoder_;
  key::KeyQueue keys_;  // decoded, not yet handed to the machine
  bool noticeShown_ = false;
  bool altScreen_ = false;         // the terminal has an alternate screen
  std::string cursorRestore_;      // puts back the cursor saved at entry (empty: none)
  std::string blockCursor_, defaultCursor_;  // empty: the terminal cannot set the cursor's shape
  int cursorShown_ = -1;           // -1 unknown, 0 the terminal's default, 1 block
  const CodePage* page_ = &CodePage::cp437();  // the page the screen is drawn in
  std::array<wchar_t, 256> glyph_{};     // what each code is drawn as
  std::array<bool, 256> lineDrawing_{};  // drawn from the terminal's line-drawing set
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
