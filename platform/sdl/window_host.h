// The window host (SDL2) that GLYPHRON runs on: the machine's 320x200 picture in a resizable
// window at 4:3 with crisp pixels, letterboxed; keys and typed text as PC key codes; the
// loudspeaker and the bell on the audio device. Text written outside graphics mode goes to
// standard error (console) and standard output as lines, as in a terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/hostutil.h"
#include "platform/audio/speaker.h"

struct SDL_Window;
union SDL_Event;

namespace pc::sdl {

class WindowHost : public Host {
 public:
  WindowHost();
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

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
  int detectAdapter() override;
  bool openGraphics() override;
  void closeGraphics() override;

 private:
  // Handles one event; returns true when it queued a key. Closing the window ends the program.
  bool handle(Machine& m, const SDL_Event& e);
  void draw();

  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::vector<std::uint32_t> frame_;  // the last presented picture, ARGB
  audio::Speaker speaker_;
};

}  // namespace pc::sdl
