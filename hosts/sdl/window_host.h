// The window host (SDL2): the machine's screen in a resizable window that fits the display, at
// 4:3 with crisp pixels (platform/picture/pixels.h scalePicture); keys and typed text as PC key codes; the
// loudspeaker and the bell on the audio device. GLYPHRON shows its 320x200 picture in it; text
// written outside graphics mode goes to
// standard error (console) and standard output as lines, as in a terminal.
//
// A text-screen program (LEXIDRIL without a terminal) shows its 80x25 text screen in it instead,
// drawn in the 8x16 font (640x400). The text it writes outside that screen goes to standard error
// and standard output as well; after the program's end the machine keeps it on the screen
// (Machine::showTextLeft), and a file dropped on the window then is handed to the machine, for
// the program to run again on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "hosts/hostutil.h"
#include "platform/picture/screen_picture.h"
#include "platform/keys.h"
#include "hosts/audio/speaker.h"

struct SDL_Window;
union SDL_Event;

namespace pc::sdl {

// What a program's window is: its title and window class, and whether the program shows its text
// screen in it (a text-screen program) or only the graphics picture.
struct WindowSetup {
  const char* title = "GLYPHRON";
  const char* windowClass = "org.lexiglyph.glyphron";  // the desktop entry's StartupWMClass
  bool textScreen = false;
};

// Files a test asks the host to write what it did to (null: none), with times on the host's
// monotonic clock in microseconds:
// - tones: every change of the speaker's tone, a line "microseconds frequency";
// - pictures: every picture the window is given to show, a line "microseconds G digits" with the
//   320x200 pixel values 0..3 row by row (graphics), or "microseconds T hex" with the 80x25 text
//   cells' character and attribute codes row by row (the text screen). A test sees from it what
//   the program showed however briefly, where a screenshot may come too late.
struct TestLogs {
  const char* tones = nullptr;
  const char* pictures = nullptr;
  // The files named by LG_TONE_LOG and LG_PICTURE_LOG.
  static TestLogs fromEnvironment();
};

class WindowHost : public Host {
 public:
  explicit WindowHost(TestLogs logs = {}, WindowSetup setup = {});
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Draws the picture only when it differs from the one on screen.
  void present(Machine& m) override;
  // Closing the window is reported as a close request.
  Report waitForKey(Machine& m) override;
  Report pollKeys(Machine& m) override;
  // The delay counts from the machine's present() before it (see presentedAt_us_).
  Report sleep(Machine& m, std::int64_t delay_ms) override;
  std::int64_t now_ms() override { return monotonic_ms(); }
  std::uint64_t timeOfDay_ns() override { return nanosecondsSinceMidnight(); }
  void tone(int freq_hz) override;
  // In the window the console bell sounds on the audio device; outside it, code 7 in the stream.
  void bell(Stream to) override;
  void text(Stream to, std::string_view codes, const CodePage& page) override;
  // A text-screen program's screen is its window, opened here; a failure to open it is
  // reported. For a graphics program, nothing to do.
  Report textModeSet() override;
  void screenRestored() override { textScreen_ = false; }
  // From now on a file dropped on the window is taken (reported by waitForKey as Report::open).
  void programEnded() override { ended_ = true; }
  int detectAdapter() override;
  bool openGraphics() override;
  void closeGraphics() override;

  // The status the process ends with (see StdStreams::exitStatus).
  int exitStatus(int code) const { return streams_.exitStatus(code); }
  // Gets ready to run the program again in the same window (after a file was dropped).
  void startAgain();

 private:
  // Takes the next event, waiting up to timeout_us (negative: as long as it takes); false when
  // none came.
  bool nextEvent(SDL_Event& e, std::int64_t timeout_us);
  // Handles one event; returns true when keys are waiting in keys_. Closing the window sets
  // closing_.
  bool handle(Machine& m, const SDL_Event& e);
  // Moves the keys waiting in keys_ into the machine's queue.
  void handOver(Machine& m);
  // The window, opened at a size for the picture it shows first.
  bool openWindow();
  // Draws the picture into the window at its size now.
  void draw();
  // Alt+Enter: full screen, or back to the window as it was.
  void toggleFullScreen();

  void write(Stream to, std::string_view s) {
    to == Stream::kStdout ? streams_.toStdout(s) : streams_.toStderr(s);
  }

  WindowSetup setup_;
  StdStreams streams_;
  bool textScreen_ = false;             // the text screen is up (between textModeSet and its restore)
  bool ended_ = false;                  // the program has ended: a dropped file is taken
  std::optional<std::string> dropped_;  // a file dropped on the window after the program's end
  bool videoUp_ = false;
  bool closing_ = false;                // the person asked to close the window
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;                  // the X server connection, waited on directly
  void* xDisplay_ = nullptr;            // the same connection (an Xlib Display), for asking about a
                                        // window manager
  struct Place {
    int x, y, w, h;
  } windowed_{0, 0, 0, 0};              // in a full screen the host made itself: the window before
  std::vector<std::uint32_t> canvas_;   // the window's pixels, ARGB
  ScreenPicture picture_;               // the picture on screen, ARGB
  // The moment the last present() had the picture on screen, on the timeline of the picture and
  // the sound: after a drawing or a wait for a key, the time then; otherwise the moment the last
  // delay was meant to end, when the host woke from it late by less than the sound's lead (a busy
  // machine), so that a late wake-up does not stretch the delays and tones that follow.
  std::int64_t presentedAt_us_ = 0;
  std::FILE* toneLog_ = nullptr;
  std::FILE* pictureLog_ = nullptr;
  // Appends the machine's picture to pictureLog_ (see TestLogs).
  void logPicture(const Machine& m);
  audio::Speaker speaker_;
  key::KeyQueue keys_;  // translated, not yet handed to the machine: an accent may follow
};

}  // namespace pc::sdl
