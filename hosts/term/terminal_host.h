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
// on where it was once the terminal is big enough. A smaller terminal is first asked to become
// 80x25 (the xterm window-size request) and, if it did, asked back to its size at the end. When the terminal hangs up (end of input), the
// host reports it and shows nothing more. Ctrl-Z suspends the program as a shell's job (the
// terminal given back, the job stopped); continued, it takes the terminal again and redraws.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "hosts/hostutil.h"
#include "hosts/audio/speaker.h"
#include "hosts/term/keymap.h"

struct screen;  // curses' SCREEN

namespace pc::term {

class TerminalHost : public Host {
 public:
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void present(Machine& m) override;
  Report waitForKey(Machine& m) override;
  Report pollKeys(Machine& m) override;
  Report sleep(Machine& m, std::int64_t delay_ms) override;
  std::int64_t now_ms() override { return monotonic_ms(); }
  std::uint64_t timeOfDay_ns() override { return nanosecondsSinceMidnight(); }
  void tone(int freq_hz) override { speaker_.tone(freq_hz, audio::Speaker::now_us()); }
  // Console text to standard error, standard-output text to standard output, as lines.
  void text(Stream to, std::string_view codes, const CodePage& page) override;
  // On the exam screen the console bell is the terminal's bell; outside it, code 7 in the stream.
  void bell(Stream to) override;
  Report textModeSet() override { return enterFullScreen(); }
  void screenRestored() override { leaveFullScreen(); }
  void programEnded() override { leaveFullScreen(); }

  // The status the process ends with (see StdStreams::exitStatus).
  int exitStatus(int code) const { return streams_.exitStatus(code); }

 private:
  // How a code is written to the terminal: the character the code page gives it where the
  // terminal's character set has it; otherwise a box or block character is drawn from the
  // terminal's line-drawing set (acs) and anything else is '?'.
  struct TermChar {
    wchar_t ch;  // the character, or with acs set, the line-drawing set's letter
    char acs;    // the line-drawing set's letter, 0 when the character is the terminal's own
  };
  const TermChar& termChar(std::uint8_t code, const CodePage& page);
  // Codes as lines for the terminal's character set; on lines, line-drawing characters become
  // plain ASCII ('-', '|', '+', '#').
  std::string forTerminal(std::string_view codes, const CodePage& page);

  bool fullScreen() const { return screen_ != nullptr; }
  int ttyFd() const { return tty_ ? fileno(tty_) : -1; }
  // Entering full-screen mode, step by step; a failure leaves the terminal as it was.
  Report enterFullScreen();
  Report openTerminal();
  void closeTerminal();
  void readCursorCapabilities();
  void armSignalRestore();
  void setInputModes();
  void startColours();
  void resetDrawing();
  // Asks a terminal smaller than 80x25 to become so, and takes its new size if it answers soon.
  void askForRoom();
  // The xterm window-size request for rows x cols.
  static std::string sizeRequest(int rows, int cols);
  void leaveFullScreen();
  // Reads keys into the machine: waits up to timeout_ms (-1: until one arrives). `got` tells
  // whether at least one key was queued.
  Report readKeys(Machine& m, int timeout_ms, bool& got);
  // Hands keys to the machine, or reports the person leaving at the notice; Ctrl-Z among them
  // suspends.
  Report deliver(Machine& m, const std::vector<int>& codes, bool& got);
  // Ctrl-Z: gives the terminal back and stops the process's job (SIGTSTP); once continued,
  // takes the terminal again and draws the whole screen.
  void suspend(Machine& m);
  void resized(Machine& m);
  bool bigEnough() const;
  void drawCells(Machine& m);
  short pairFor(std::uint8_t attr);
  void writeTty(const std::string& s);

  bool utf8_ = true;  // the terminal's character set is UTF-8
  screen* screen_ = nullptr;  // full-screen mode is up
  std::FILE* tty_ = nullptr;
  bool hungUp_ = false;  // the terminal has hung up: nothing more is shown
  StdStreams streams_;
  KeyDecoder decoder_;
  key::KeyQueue keys_;  // decoded, not yet handed to the machine
  bool altScreen_ = false;         // the terminal has an alternate screen
  std::string cursorRestore_;      // puts back the cursor saved at entry (empty: none)
  std::string blockCursor_, defaultCursor_;  // empty: the terminal cannot set the cursor's shape
  int cursorShown_ = -1;           // -1 unknown, 0 the terminal's default, 1 block
  const CodePage* charsPage_ = nullptr;  // the page chars_ was made for
  std::array<TermChar, 256> chars_{};
  // What the terminal shows of the screen: nothing yet since entering, the notice of a small
  // terminal, the cells but no longer known (after a resize: repaint all), or exactly shadow_.
  enum class Shown { kNothing, kNotice, kStale, kCells } shown_ = Shown::kNothing;
  std::array<std::uint16_t, 80 * 25> shadow_{};
  bool defaultChosen_ = false;
  std::uint8_t defaultAttr_ = 0x07;
  std::array<short, 256> pairs_{};
  short nextPair_ = 1;
  bool colours16_ = false;
  // The size the terminal had when it was asked to grow ({0, 0}: not asked), put back at the end.
  struct Size {
    int rows, cols;
  } askedFrom_{0, 0};
  static constexpr int kGrowWait_ms = 500;  // how long a terminal asked to grow is waited for
  audio::Speaker speaker_;
};

}  // namespace pc::term
