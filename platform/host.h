// The seam between the emulated PC and the outside world. A host shows the machine's state when
// the program waits, supplies keys and time, and makes sounds. The program never calls a host
// directly: it calls the machine, which calls its host only at these points.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

// Adapter detection results, numbered as the graphics library numbers its drivers.
inline constexpr int kNoGraphics = -2;
inline constexpr int kAdapterCga = 1;

class Host {
 public:
  virtual ~Host() = default;

  // Shows the machine's current state: called every time the program waits for a key or a
  // delay, the way a curses program refreshes before it reads.
  virtual void present(Machine& m) = 0;

  // Blocks until at least one key is in the machine's queue (pushed with Machine::pushKey).
  // Must not return with the queue empty. Uses no CPU while it waits.
  virtual void waitForKey(Machine& m) = 0;

  // Moves keys that have already arrived into the machine's queue without waiting.
  virtual void pollKeys(Machine& m) = 0;

  // Lets delay_ms pass (real or virtual); keys arriving meanwhile are queued, not lost.
  virtual void sleep(Machine& m, std::int64_t delay_ms) = 0;

  // Milliseconds on the host's clock (monotonic, real or virtual).
  virtual std::int64_t now_ms() = 0;

  // The time of day in nanoseconds since midnight, at the finest step the clock has, for
  // seeding the random generator: two runs a moment apart get different seeds.
  virtual std::uint64_t timeOfDay_ns() = 0;

  // The loudspeaker: a square wave of freq_hz from now on; 0 silences it.
  virtual void tone(int freq_hz) = 0;

  // The console bell: code 7 written to the console. Called in its place among consoleText calls.
  virtual void bell() = 0;

  // Text the program writes to the console (CP437, '\n' line ends, bells left out: they come as
  // bell() calls in between), and text written to the standard output after the program switched
  // to it (bells kept as code 7, a character of that stream). A host shows console text as lines
  // while no full-screen mode is up.
  virtual void consoleText(std::string_view cp437) = 0;
  virtual void stdoutText(std::string_view cp437) = 0;

  // The program switched the display to 80x25 text mode (the exam screen) or to graphics.
  virtual void textModeSet() {}
  // The user's screen was put back (the program's normal end in text mode).
  virtual void screenRestored() {}

  // Graphics: which adapter the host can show (kNoGraphics or kAdapterCga), and opening and
  // closing the picture. openGraphics returns false when the display cannot be opened.
  virtual int detectAdapter() { return kNoGraphics; }
  virtual bool openGraphics() { return false; }
  virtual void closeGraphics() {}
  // Text drawn on the picture: at screen pixel (x, y), each character 8 * size pixels wide, in
  // pixel value `value`. A host that offers the picture's text to screen readers keeps it.
  virtual void graphicsText(int /*x*/, int /*y*/, int /*size*/, int /*value*/, std::string_view /*cp437*/) {}
};

}  // namespace pc
