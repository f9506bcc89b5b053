// The emulated PC that both programs run on: text console with video memory, keyboard queue,
// clock, loudspeaker, DOS services and the 320x200 four-colour graphics screen. Every behaviour of
// the platform that the programs rely on is implemented here once; a Host only shows the state
// and feeds keys and time (see host.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace pc {

// Thrown by Machine::halt and caught only by runProgram: the program's stop with an exit code.
// (A build with LG_HALT_ENDS_RUN throws nothing: its host ends the run, see Host::endRun.)
struct Halt {
  int code;
};

class CodePage;
class Disk;

struct ToneEvent {
  std::int64_t t_ms;
  int freq_hz;  // 0: silence
};

// The PC's colours, as text attributes and the graphics background take them.
enum class Colour : std::uint8_t {
  kBlack = 0, kBlue = 1, kRed = 4, kLightGray = 7, kYellow = 14, kWhite = 15,
};

// Video modes, numbered as the PC's video BIOS numbers them.
enum VideoMode : int {
  kModeColourText = 3,  // 80x25 colour text
  kModeCga = 4,         // 320x200 CGA graphics, four colours
  kModeMonoText = 7,    // 80x25 monochrome text
};

// Results of the graphics calls (graphResult), numbered as the graphics library numbers them.
enum GraphResult : int {
  kGrOk = 0,
  kGrNotDetected = -2,       // no graphics hardware
  kGrInvalidDriver = -4,     // the driver could not be registered
  kGrInvalidMode = -10,
  kGrNoDisplay = -11,        // the display could not be opened
};

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;
inline constexpr int kScreenBytes = kCols * kRows * 2;  // 4000
inline constexpr std::uint16_t kSegColour = 0xB800;
inline constexpr std::uint16_t kSegMono = 0xB000;

// Graphics constants.
inline constexpr int kGfxWidth = 320;
inline constexpr int kGfxHeight = 200;
enum class Fill { kEmpty, kSolid };

struct FillSettings {
  Fill pattern = Fill::kSolid;
  int colour = 3;
};
struct LineSettings {
  int thickness = 1;
};
struct TextSettings {
  int size = 1;  // magnification 1 or 2
};
struct Viewport {
  int x1 = 0, y1 = 0, x2 = kGfxWidth - 1, y2 = kGfxHeight - 1;
  bool clip = true;
};

class Machine {
 public:
  explicit Machine(Host& host);

  // ---- program run ----
  // Ends the program at once with the exit code (unwinds to runProgram): the screen is shown as
  // it is and the loudspeaker falls silent (recorded in tones()). Every stop goes through here,
  // also those a host reports from a wait:
  // - a close request ends the program with kExitOk as the person's own way out does: the
  //   graphics screen, if up, is closed first (restore the text mode, close the graphics), as the
  //   game does before it ends at its end-of-game prompt; the exam simply ends;
  // - a hang-up ends it with kExitNoScreen, dropping the console text held back (nothing can be
  //   shown);
  // - a failure ends it with kExitNoScreen, its message shown after the console text held back;
  // - an interrupt before the screen could be shown ends it with kExitNoScreen.
  // Text the program wrote on its text screen goes with the screen at any of these stops.
  [[noreturn]] void halt(int code);
  // Called by runProgram when the program has ended (returned or halted): the host puts the
  // user's display back, then gets the console text still held back (see write).
  void programEnded();
  // After the program's end, on a host whose display is the machine's own screen (a window): the
  // text the program left (every piece handed to the host as text, both streams, in order) stays on
  // the screen as the PC's console leaves it, written from the top of a cleared 80x25 screen,
  // scrolled up at the bottom, grey on black, no cursor; until a key or a close. Returns the file
  // dropped on it meanwhile (its name as the system gives it), or nothing. Shows nothing when the
  // program left no text or was closed, or the screen cannot be put up.
  std::optional<std::string> showTextLeft();
  // Places that text in the text cells without showing it; false when there is none to show.
  bool placeTextLeft();

  // ---- code page ----
  // What the codes mean and how they are drawn (text cells, graphics text, console and standard
  // output text, keys, file names). Code page 437 at start.
  const CodePage& codePage() const { return *codePage_; }
  void setCodePage(const CodePage& page);

  // ---- text console ----
  // Current video mode (see VideoMode).
  int videoMode() const { return videoMode_; }
  // Switches to 80x25 colour text mode: whole screen as window, screen cleared in grey on black.
  void setTextMode80x25();
  void setWindow(int x1, int y1, int x2, int y2);  // 1-based screen columns and rows, inclusive
  int windowLeft() const { return winX1_; }
  int windowTop() const { return winY1_; }
  int windowWidth() const { return winX2_ - winX1_ + 1; }
  int windowHeight() const { return winY2_ - winY1_ + 1; }
  void clearWindow();                // fills the window with blanks in the current colours
  void gotoXY(int x, int y);         // window-relative, 1-based; ignored when outside the window
  int whereX() const { return curX_; }
  int whereY() const { return curY_; }
  void insertLine();                 // at the cursor row, inside the window
  void deleteLine();
  void setTextColour(int fg);        // 0..15
  void setTextBackground(int bg);    // 0..7
  void setTextColour(Colour fg) { setTextColour(static_cast<int>(fg)); }
  void setTextBackground(Colour bg) { setTextBackground(static_cast<int>(bg)); }
  std::uint8_t textAttr() const { return attr_; }
  // Writes text (codes of the code page) at the cursor: 7 rings the bell, 8 moves left, 10 moves
  // down, 13 to column 1; other codes are placed as characters, wrapping at the window edge and
  // scrolling the window at its bottom. After dosStdio() the text goes to the standard output
  // stream instead.
  //
  // Console text also goes to the host as lines (see Host::text), by one rule: while no screen is
  // up it is held back, bells in their place, and handed over when the graphics screen opens or
  // the program ends; text held when the exam screen goes up lies under it and is dropped; text
  // written on the exam screen is held (its bells ring at once) and shown only when the program
  // stops without restoring the user's screen (an error stop); text written on the graphics
  // screen is not seen (its bells ring). Standard output text goes to the host at once, split at
  // its bells.
  void write(std::string_view codes);
  void writeLn(std::string_view codes = {});
  // A note for the person about the run (codes of the code page, '\n' ended), shown at once as
  // console lines, outside any screen and not held back: on a terminal it stands on standard
  // error above the screen that opens afterwards.
  void note(std::string_view codes);
  // Places one character at the cursor as a glyph (no control code is acted on).
  void putGlyph(std::uint8_t ch);
  // Reopens console I/O on the operating system's standard handles; not undone.
  void dosStdio() { dosStdio_ = true; }
  bool usingDosStdio() const { return dosStdio_; }
  // Console break check off: Ctrl-C and Ctrl-Break arrive as key code 3.
  void setBreakCheck(bool on) { breakCheck_ = on; }
  bool breakCheck() const { return breakCheck_; }

  // Hardware cursor shape (start and end scan line; bit 5 of start hides the cursor).
  void cursorShape(std::uint8_t& start, std::uint8_t& end) const { start = curStart_, end = curEnd_; }
  void setCursorShape(std::uint8_t start, std::uint8_t end) { curStart_ = start, curEnd_ = end; }
  bool cursorVisible() const { return (curStart_ & 0x20) == 0; }

  // Video memory, 16 KiB per segment (B800h colour, B000h mono). The visible text page starts at
  // offset 0 of the segment of the current mode.
  std::uint8_t* segment(std::uint16_t seg) { return seg == kSegMono ? monoMem_.data() : colourMem_.data(); }
  std::uint16_t textSegment() const { return videoMode_ == kModeMonoText ? kSegMono : kSegColour; }
  std::uint8_t charAt(int col, int row) const;  // screen coordinates, 1-based
  std::uint8_t attrAt(int col, int row) const;
  // A screen row as codes, columns 1..80.
  std::string rowText(int row) const;
  // Called after the user's screen was put back by the program (see Host::screenRestored).
  void screenRestored();

  // ---- keyboard ----
  void pushKey(int code);
  void pushExtended(int scan) { pushKey(0), pushKey(scan); }
  bool keyPressed();                 // a key is waiting (polls the host, never blocks)
  int readKey();                     // waits for one code; presents the state first
  void flushKeyboard();              // drops every queued key (and those the host has waiting)

  // ---- time, randomness and sound ----
  std::int64_t now_ms() { return host_->now_ms(); }
  void delay(std::int64_t delay_ms);
  void randomize();                  // seeds the generator from the time of day
  CivilDate localDate() { return host_->localDate(); }  // today, on the user's calendar
  void seedRandom(std::uint64_t seed) { rng_ = seed; }
  double randomReal();               // uniform in [0, 1)
  int randomBelow(int bound);        // 0..bound-1
  void sound(int freq_hz);
  void noSound();
  const std::vector<ToneEvent>& tones() const { return tones_; }
  const std::vector<std::int64_t>& bells() const { return bells_; }

  // ---- DOS ----
  std::vector<std::string> args;     // command-line parameters, as codes of the code page
  std::vector<std::string> hostArgs; // the same parameters as the system gave them (bytes)
  // Sets both from the parameters as the system gave them (read into the code page for args).
  void setCommandLine(std::vector<std::string> systemArgs);
  // The system's bytes for a name the program holds as codes: a command-line parameter gives
  // back exactly the bytes that were typed (a "?" may stand for any character); any other
  // name is converted to UTF-8.
  std::string hostName(const std::string& codes) const;
  std::int64_t largestFreeBlock() const { return heapFree_; }
  void setHeapFree(std::int64_t bytes) { heapFree_ = bytes; }
  bool allocate(std::int64_t bytes);  // takes bytes from the heap; false when too few remain
  // The directory relative file names start from, as the system names it (bytes); empty: the
  // process's own current directory, whatever its name (or lack of one).
  std::string currentDirectory;
  // The disk the program's files are on (platform/dos/disk.h): today's file system (a RealDisk;
  // in the browser page, which has none, an empty MemoryDisk) unless another is set.
  Disk& disk() const { return *disk_; }
  void setDisk(std::shared_ptr<Disk> disk) { disk_ = std::move(disk); }
  // The folder where programs keep their data between runs (the user's $XDG_DATA_HOME, by
  // default ~/.local/share), as the system names it; empty: there is none, nothing is kept.
  std::string dataHome;
  // Everything written to the console line stream and to the standard output (codes, '\n').
  const std::string& consoleLog() const { return consoleLog_; }
  const std::string& stdoutLog() const { return stdoutLog_; }

  // ---- graphics ----
  int detectAdapter() { return host_->detectAdapter(); }
  // The font of codes 128..255 that graphics text uses (the PC's vector 1Fh); empty when no
  // such font is loaded. Starts as the upper half of the code page's 8x8 font.
  std::optional<std::array<std::uint8_t, 1024>> upperFont;
  int registerDriver();             // >= 0 on success, negative error code otherwise
  int initGraph();                  // 0 on success, negative error code otherwise
  static const char* graphErrorMsg(int code);
  int graphResult() const { return graphResult_; }
  void restoreCrtMode();
  void closeGraph();
  bool graphicsActive() const { return graphicsActive_; }

  void setViewport(int x1, int y1, int x2, int y2, bool clip);
  const Viewport& viewport() const { return view_; }
  // The drawing colour (a pixel value 0..3) of lines and graphics text.
  void setColour(int c) { drawColour_ = c & 3; }
  int colour() const { return drawColour_; }
  void setBkColour(int pcColour) { bkColour_ = pcColour & 15; }
  void setBkColour(Colour c) { setBkColour(static_cast<int>(c)); }
  int bkColour() const { return bkColour_; }
  void setFillStyle(Fill pattern, int colour) { fill_ = {pattern, colour & 3}; }
  FillSettings fillSettings() const { return fill_; }
  void setFillSettings(FillSettings f) { fill_ = f; }
  void setLineThickness(int t) { line_.thickness = t; }
  LineSettings lineSettings() const { return line_; }
  void setLineSettings(LineSettings l) { line_ = l; }
  void setTextSize(int size) { text_.size = size; }
  TextSettings textSettings() const { return text_; }
  void setTextSettings(TextSettings t) { text_ = t; }
  void bar(int x1, int y1, int x2, int y2);         // viewport-relative, inclusive, in the fill
  void rectangle(int x1, int y1, int x2, int y2);   // outline in the colour and line thickness
  void outTextXY(int x, int y, std::string_view codes);
  void putPixel(int x, int y, int value);           // viewport-relative, clipped
  int pixel(int x, int y) const { return pixels_[y * kGfxWidth + x]; }  // screen coordinates
  const std::array<std::uint8_t, kGfxWidth * kGfxHeight>& pixels() const { return pixels_; }
  // The PC colour (0..15) shown for a pixel value under CGA palette 1, high intensity.
  int pcColourOf(int value) const;

  // Present the state through the host (the programs call this implicitly by waiting).
  void present() { host_->present(*this); }

 private:
  void scrollUp();
  void newLine();
  void putCell(int x, int y, std::uint8_t ch);  // window-relative
  // One code written at the cursor as write() writes it.
  void place(std::uint8_t c);
  std::uint8_t* cell(int col, int row);
  const std::uint8_t* cell(int col, int row) const;
  // Acts on what the host reported (see halt); returns only when it was ok.
  void follow(const Report& report);
  void emit(std::string_view codes);
  // Console text by the rule above write(); bells included.
  void console(std::string_view codes);
  // Hands text to the host piece by piece, a bell() call for each bell.
  void toHost(Stream to, std::string_view codes);
  // Hands the console text held back to the host.
  void releaseHeld();
  // Puts up the host's screen for the text cells (the exam screen).
  void showTextScreen();
  void horizontalLine(int x1, int x2, int y, int value);

  friend struct MachineTestAccess;  // platform/testing/machine_testing.h

  Host* host_;
  const CodePage* codePage_;
  int videoMode_ = kModeColourText;
  std::array<std::uint8_t, 16384> colourMem_{};  // video memory at B800h
  std::array<std::uint8_t, 16384> monoMem_{};    // video memory at B000h
  int winX1_ = 1, winY1_ = 1, winX2_ = kCols, winY2_ = kRows;
  int curX_ = 1, curY_ = 1;
  std::uint8_t attr_ = static_cast<std::uint8_t>(Colour::kLightGray);
  std::uint8_t curStart_ = 6, curEnd_ = 7;
  bool dosStdio_ = false;
  bool breakCheck_ = true;

  std::deque<int> keys_;
  std::uint64_t rng_ = 0x9E3779B97F4A7C15ull;
  std::vector<ToneEvent> tones_;
  std::vector<std::int64_t> bells_;
  int toneNow_ = 0;

  std::int64_t heapFree_ = 600 * 1024;
  std::shared_ptr<Disk> disk_;
  std::string consoleLog_, stdoutLog_;
  // What the host's display shows of the machine: lines only, the text cells (the exam screen)
  // or the graphics picture; and the console text held back (see write).
  enum class Display { kLines, kTextScreen, kGraphics } display_ = Display::kLines;
  std::string heldConsole_;
  std::string textHanded_;  // every piece of text handed to the host (see showTextLeft)
  bool closed_ = false;     // the program was closed (Report::kClose)

  bool driverRegistrable_ = true;
  int textModeBeforeGraphics_ = kModeColourText;
  bool graphicsActive_ = false;
  int graphResult_ = 0;
  std::array<std::uint8_t, kGfxWidth * kGfxHeight> pixels_{};
  Viewport view_;
  int drawColour_ = 3;
  int bkColour_ = 0;
  FillSettings fill_;
  LineSettings line_;
  TextSettings text_;
};

// Runs a program function on the machine and returns its exit code: the code given to halt(),
// or the function's own return value. The host then puts the user's display back and shows the
// console text held back (Machine::programEnded).
template <typename F>
int runProgram(Machine& m, F&& program) {
  int code;
  try {
    code = program(m);
  } catch (const Halt& h) {
    code = h.code;
  }
  m.programEnded();
  return code;
}

}  // namespace pc
