// The window host (SDL2) that GLYPHRON runs on: the machine's 320x200 picture in a resizable
// window at 4:3 with crisp pixels, letterboxed; keys and typed text as PC key codes; the
// loudspeaker and the bell on the audio device. Text written outside graphics mode goes to
// standard error (console) and standard output as lines, as in a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/host.h"
#include "platform/hostutil.h"
#include "platform/keys.h"
#include "platform/audio/speaker.h"

struct SDL_Window;
union SDL_Event;

namespace pc::sdl {

class WindowHost : public Host {
 public:
  // toneLog: a file to which every change of the speaker's tone is appended as a line
  // "microseconds frequency" (time on the host's monotonic clock), for tests; null: none.
  explicit WindowHost(const char* toneLog = nullptr);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Draws the picture only when it differs from the one on screen.
  void present(Machine& m) override;
  // Closing the window is reported as a close request.
  Report waitForKey(Machine& m) override;
  Report pollKeys(Machine& m) override;
  // The delay counts from the start of the machine's present() before it: the drawing is
  // inside the delay.
  Report sleep(Machine& m, std::int64_t delay_ms) override;
  std::int64_t now_ms() override { return monotonic_ms(); }
  std::uint64_t timeOfDay_ns() override { return nanosecondsSinceMidnight(); }
  void tone(int freq_hz) override;
  // In the window the console bell sounds on the audio device; outside it, code 7 in the stream.
  void bell(Stream to) override;
  void text(Stream to, std::string_view codes, const CodePage& page) override;
  int detectAdapter() override;
  bool openGraphics() override;
  void closeGraphics() override;

 private:
  // Takes the next event, waiting up to timeout_us (negative: as long as it takes); false when
  // none came.
  bool nextEvent(SDL_Event& e, std::int64_t timeout_us);
  // Handles one event; returns true when keys are waiting in keys_. Closing the window sets
  // closing_.
  bool handle(Machine& m, const SDL_Event& e);
  // Moves the keys waiting in keys_ into the machine's queue.
  void handOver(Machine& m);
  void draw();

  bool videoUp_ = false;
  bool closing_ = false;                // the person asked to close the window
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;                  // the X server connection, waited on directly
  std::vector<std::uint32_t> frame_;    // the picture on screen, ARGB
  std::vector<std::uint32_t> next_;     // the picture to present
  bool shown_ = false;                  // frame_ has been drawn
  std::int64_t presentedAt_us_ = 0;     // when the last present() had the picture on screen
  std::FILE* toneLog_ = nullptr;
  audio::Speaker speaker_;
  key::KeyQueue keys_;  // translated, not yet handed to the machine: an accent may follow
};

}  // namespace pc::sdl
