// The seam between the emulated PC and the outside world. A host shows the machine's state when
// the program waits, supplies keys and time, makes sounds, and reports what happened while it
// waited. The host decides nothing about the program: a close, a hang-up or a failure is reported
// to the machine, which stops the program through its one halt (see Machine). The program never
// calls a host directly: it calls the machine, which calls its host only at these points.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace pc {

class CodePage;
class Machine;

// Adapter detection results, numbered as the graphics library numbers its drivers.
inline constexpr int kNoGraphics = -2;
inline constexpr int kAdapterCga = 1;

// What happened during a wait (or while the host changed its display), for the machine to act on.
struct Report {
  enum class Kind {
    kOk,       // the wait ended as asked: keys arrived, the time passed, the display is up
    kClose,    // the person asked to close the program (a window's close button, a page's Stop)
    kHangUp,   // the input is gone (the terminal hung up): no key can come, nothing written is seen
    kFailed,   // the host cannot go on (no usable display, a wait that failed)
    kInterrupt,  // the person left before the screen could be shown (Ctrl-C at a too-small notice)
    kOpen,     // after the program's end, a file was dropped on its screen to run it on (message: the
               // file's name as the system gives it)
  };
  Kind kind = Kind::kOk;
  // kFailed: why, one line for the user (ASCII, '\n' ended), or empty. kOpen: the file's name.
  std::string_view message;

  static Report ok() { return {}; }
  static Report close() { return {Kind::kClose, {}}; }
  static Report hangUp() { return {Kind::kHangUp, {}}; }
  static Report failed(std::string_view why = {}) { return {Kind::kFailed, why}; }
  static Report interrupt() { return {Kind::kInterrupt, {}}; }
  static Report open(std::string_view file) { return {Kind::kOpen, file}; }
  bool isOk() const { return kind == Kind::kOk; }
};

// Where text leaves the machine: the console, or the standard output after the program switched
// its console I/O to the standard handles.
enum class Stream { kConsole, kStdout };

// A calendar date: year, month 1..12, day 1..31.
struct CivilDate {
  int year = 1970, month = 1, day = 1;
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the machine's current state: called every time the program waits for a key or a
  // delay, the way a curses program refreshes before it reads.
  virtual void present(Machine& m) = 0;

  // Blocks until at least one key is in the machine's queue (pushed with Machine::pushKey), or
  // something else happened, which it reports. Returns ok only with a key queued. Uses no CPU
  // while it waits.
  virtual Report waitForKey(Machine& m) = 0;

  // Moves keys that have already arrived into the machine's queue without waiting.
  virtual Report pollKeys(Machine& m) = 0;

  // Lets delay_ms pass (real or virtual); keys arriving meanwhile are queued, not lost. Returns
  // early when something else happened, which it reports.
  virtual Report sleep(Machine& m, std::int64_t delay_ms) = 0;

  // Milliseconds on the host's clock (monotonic, real or virtual).
  virtual std::int64_t now_ms() = 0;

  // The time of day in nanoseconds since midnight, at the finest step the clock has, for
  // seeding the random generator: two runs a moment apart get different seeds.
  virtual std::uint64_t timeOfDay_ns() = 0;

  // Today's date on the user's calendar: the system's clock in the user's time zone. The
  // scripted host gives the date its test set.
  virtual CivilDate localDate() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  }

  // The loudspeaker: a square wave of freq_hz from now on; 0 silences it.
  virtual void tone(int freq_hz) = 0;

  // Text for the user, to be written as it is, now: codes of the given page (the machine's; see
  // CodePage), '\n' line ends, never a bell (bells come as bell() calls in their place). Console
  // text outside any screen is shown as lines (standard error on a terminal); the machine alone
  // decides which console text is shown and when (text under the exam screen is held back, text
  // on the graphics screen is not seen), so a host shows every piece it is handed.
  virtual void text(Stream to, std::string_view codes, const CodePage& page) = 0;
  // Code 7 written to a stream, in its place among the text: the console's bell, or the bell
  // character of the standard output stream.
  virtual void bell(Stream to) = 0;

  // The program switched the display to 80x25 text mode (the exam screen), or reads a key with
  // no screen up: the host puts up its screen for the machine's text cells. A host that cannot
  // reports the failure.
  virtual Report textModeSet() { return Report::ok(); }
  // The user's screen was put back (the program's normal end in text mode).
  virtual void screenRestored() {}
  // The program has ended: the host puts the user's display back. Console text the machine still
  // holds (the messages of an error stop) follows as text() calls.
  virtual void programEnded() {}

  // Graphics: which adapter the host can show (kNoGraphics or kAdapterCga), and opening and
  // closing the picture. openGraphics returns false when the display cannot be opened.
  virtual int detectAdapter() { return kNoGraphics; }
  virtual bool openGraphics() { return false; }
  virtual void closeGraphics() {}
  // Text drawn on the picture: at screen pixel (x, y), each character 8 * size pixels wide, in
  // pixel value `value`. A host that offers the picture's text to screen readers keeps it.
  virtual void graphicsText(int /*x*/, int /*y*/, int /*size*/, int /*value*/, std::string_view /*cp437*/) {}

  // A build whose halt cannot unwind the program's frames (LG_HALT_ENDS_RUN: the browser's,
  // built without C++ exceptions) has the host end the run where the program stands, with the
  // exit code, after the machine's own end (Machine::programEnded). Never returns.
  [[noreturn]] virtual void endRun(int /*code*/) { std::abort(); }
};

}  // namespace pc
