// The emulated PC: text console, keyboard, clock, sound, DOS services and graphics in memory.
#include "platform/machine.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/disk.h"
#include "platform/dos/memorydisk.h"
#include "platform/text/codepage.h"
#include "platform/exitstatus.h"

namespace pc {
namespace {

// The font holds 8 bytes for each code from 128 up, one byte a row: code 130 starts at (130 - 128)
// * 8 = 16.
std::array<std::uint8_t, 1024> upperHalf8x8(const CodePage& page) {
  std::array<std::uint8_t, 1024> upper{};
  for (int c = 128; c < 256; ++c)
    std::memcpy(&upper[(c - 128) * 8], page.glyph8x8(static_cast<std::uint8_t>(c)).data(), 8);
  return upper;
}

constexpr auto kGrey = static_cast<std::uint8_t>(Colour::kLightGray);

}  // namespace

Machine::Machine(Host& host)
    : host_(&host), codePage_(&CodePage::cp437()) {
#ifdef __EMSCRIPTEN__
  disk_ = std::make_shared<MemoryDisk>();  // the page has no file system: an empty disk
#else
  disk_ = std::make_shared<RealDisk>();
#endif
  upperFont = upperHalf8x8(*codePage_);
  for (int i = 0; i < kScreenBytes; i += 2) {
    colourMem_[i] = ' ', colourMem_[i + 1] = kGrey;
    monoMem_[i] = ' ', monoMem_[i + 1] = kGrey;
  }
}

// Does not return in either build: it throws Halt, or ends the run in the host. The final picture
// is presented and the tone stopped first, while the display is still up. Where nothing can
// unwind, programEnded has to be called here, before endRun.
void Machine::halt(int code) {
  present();
  noSound();
#ifdef LG_HALT_ENDS_RUN
  programEnded();
  host_->endRun(code);
#else
  throw Halt{code};
#endif
}

// Acts on what a host call reported. It returns for kOk and kOpen alone; the other kinds end in
// halt, so their cases need no break and callers can go on as if the wait had succeeded.
void Machine::follow(const Report& report) {
  // A stop from outside ends the program where it stands: the text it wrote on its screen is the
  // screen's, not a message of the stop, and goes with the screen.
  if (!report.isOk() && report.kind != Report::Kind::kOpen && display_ == Display::kTextScreen)
    heldConsole_.clear();
  switch (report.kind) {
    case Report::Kind::kOk:
      return;
    case Report::Kind::kOpen:  // only after the end (showTextLeft)
      return;
    case Report::Kind::kClose:
      // Keeps placeTextLeft from putting the text up again after the person has closed the
      // program.
      closed_ = true;
      if (graphicsActive_) {
        restoreCrtMode();
        closeGraph();
      }
      halt(kExitOk);
    case Report::Kind::kHangUp:
      // Nobody can see the output any more, so the held text is dropped before programEnded could
      // release it.
      heldConsole_.clear();
      halt(kExitNoScreen);
    case Report::Kind::kFailed:
      // Appended after the clearing above, so the reason survives and goes out with releaseHeld
      // once the display is back.
      heldConsole_.append(report.message);
      halt(kExitNoScreen);
    case Report::Kind::kInterrupt:
      halt(kExitNoScreen);
  }
}

// The order matters: the host puts the user's display back first, and only then does the held text
// go out, so that it lands there and not on the program's screen.
void Machine::programEnded() {
  host_->programEnded();
  display_ = Display::kLines;
  releaseHeld();
}

// Rebuilds the text already handed to the host as an 80x25 screen. Text longer than the screen
// scrolls, so its end stays visible. Returns false, with the cells untouched, when there is no
// such text or the person closed the program.
bool Machine::placeTextLeft() {
  if (textHanded_.empty() || closed_) return false;
  videoMode_ = kModeColourText;
  winX1_ = 1, winY1_ = 1, winX2_ = kCols, winY2_ = kRows;
  attr_ = kGrey;
  clearWindow();
  curStart_ |= 0x20;  // the prompt that would follow is not there
  for (unsigned char c : textHanded_) {
    if (c == '\n') {  // a line end of the text handed over: column 1 of the next line
      // place() would only move down for code 10 and keep the column.
      curX_ = 1;
      newLine();
    } else {
      place(c);
    }
  }
  return true;
}

// Holds the leftover text on the screen after the program's end. Gives the name of a file dropped
// there, or nothing once a key or another report arrives. Reports are examined here and not passed
// to follow, which would halt a program that has already ended.
std::optional<std::string> Machine::showTextLeft() {
  if (!placeTextLeft() || !host_->textModeSet().isOk()) return {};
  display_ = Display::kTextScreen;
  // Keys typed before the text was up do not take it away.
  if (!host_->pollKeys(*this).isOk()) return {};
  keys_.clear();
  for (;;) {
    present();
    const Report r = host_->waitForKey(*this);
    if (r.kind == Report::Kind::kOpen) return std::string(r.message);
    if (!r.isOk() || !keys_.empty()) return {};
  }
}

// Only the page's address is kept, so the page must outlive its use by the machine.
void Machine::setCodePage(const CodePage& page) {
  codePage_ = &page;
  // A loaded font of the upper codes is the one of the page in force.
  if (upperFont) upperFont = upperHalf8x8(page);
}

// ---- text console ----

void Machine::setTextMode80x25() {
  videoMode_ = kModeColourText;
  winX1_ = 1, winY1_ = 1, winX2_ = kCols, winY2_ = kRows;
  attr_ = kGrey;
  // The window and attribute must be set before this, because clearWindow fills just the window,
  // with the current attribute.
  clearWindow();
  showTextScreen();
}

void Machine::showTextScreen() {
  // Comes before the held text is dropped: if the host cannot show its screen, follow halts here,
  // and text held in line mode can still be released.
  follow(host_->textModeSet());
  if (display_ == Display::kGraphics) return;  // the picture stays up
  display_ = Display::kTextScreen;
  heldConsole_.clear();  // lies under the screen the program will restore
}

void Machine::screenRestored() {
  host_->screenRestored();
  if (display_ != Display::kTextScreen) return;
  display_ = Display::kLines;
  heldConsole_.clear();  // under the restored screen
}

void Machine::setWindow(int x1, int y1, int x2, int y2) {
  // An invalid window is ignored and the old one stays. A valid one puts the cursor at its top
  // left, as cursor positions count from the window's corner.
  if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > kRows || x1 > x2 || y1 > y2) return;
  winX1_ = x1, winY1_ = y1, winX2_ = x2, winY2_ = y2;
  curX_ = curY_ = 1;
}

std::uint8_t* Machine::cell(int col, int row) {
  // Takes screen positions from 1, not window positions. A cell is two bytes, character then
  // attribute: column 3 of row 2 is at (1 * 80 + 2) * 2 = 164.
  return segment(textSegment()) + ((row - 1) * kCols + (col - 1)) * 2;
}
const std::uint8_t* Machine::cell(int col, int row) const {
  const auto& mem = videoMode_ == kModeMonoText ? monoMem_ : colourMem_;
  return mem.data() + ((row - 1) * kCols + (col - 1)) * 2;
}
std::uint8_t Machine::charAt(int col, int row) const { return cell(col, row)[0]; }
std::uint8_t Machine::attrAt(int col, int row) const { return cell(col, row)[1]; }

std::string Machine::rowText(int row) const {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s += static_cast<char>(charAt(c, row));
  return s;
}

void Machine::clearWindow() {
  for (int y = winY1_; y <= winY2_; ++y)
    for (int x = winX1_; x <= winX2_; ++x) {
      auto* p = cell(x, y);
      p[0] = ' ', p[1] = attr_;
    }
  curX_ = curY_ = 1;
}

void Machine::gotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > windowWidth() || y > windowHeight()) return;
  curX_ = x, curY_ = y;
}

void Machine::deleteLine() {
  int row = winY1_ + curY_ - 1;
  for (int y = row; y < winY2_; ++y)
    for (int x = winX1_; x <= winX2_; ++x) std::memcpy(cell(x, y), cell(x, y + 1), 2);
  for (int x = winX1_; x <= winX2_; ++x) {
    auto* p = cell(x, winY2_);
    p[0] = ' ', p[1] = attr_;
  }
}

void Machine::insertLine() {
  int row = winY1_ + curY_ - 1;
  // Runs from the bottom up, the reverse of deleteLine; top down, the cursor's row would be copied
  // into all rows below it.
  for (int y = winY2_; y > row; --y)
    for (int x = winX1_; x <= winX2_; ++x) std::memcpy(cell(x, y), cell(x, y - 1), 2);
  for (int x = winX1_; x <= winX2_; ++x) {
    auto* p = cell(x, row);
    p[0] = ' ', p[1] = attr_;
  }
}

void Machine::scrollUp() {
  int saved = curY_;
  curY_ = 1;
  deleteLine();
  curY_ = saved;
}

// The low four bits are the foreground and bits 4 to 6 the background. Attribute 0x17 with colour
// 14 becomes 0x1E. Both setters clear bit 7.
void Machine::setTextColour(int fg) { attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (fg & 0x0F)); }
void Machine::setTextBackground(int bg) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x0F) | ((bg & 0x07) << 4));
}

void Machine::putCell(int x, int y, std::uint8_t ch) {
  auto* p = cell(winX1_ + x - 1, winY1_ + y - 1);
  p[0] = ch, p[1] = attr_;
}

void Machine::newLine() {
  if (curY_ < windowHeight())
    ++curY_;
  else
    scrollUp();
}

void Machine::putGlyph(std::uint8_t ch) {
  putCell(curX_, curY_, ch);
  // The wrap happens at once, not at the next character: a glyph in the window's last cell scrolls
  // the window. putCell writes there without scrolling.
  if (++curX_ > windowWidth()) {
    curX_ = 1;
    newLine();
  }
}

void Machine::emit(std::string_view text) {
  (dosStdio_ ? stdoutLog_ : consoleLog_).append(text);
  for (char c : text)
    if (c == '\a') bells_.push_back(now_ms());
  if (dosStdio_)
    toHost(Stream::kStdout, text);
  else
    console(text);
}

void Machine::toHost(Stream to, std::string_view text) {
  // Kept whole, bells included, for placeTextLeft to lay out after the end.
  textHanded_.append(text);
  // Each bell rings between the text before it and the text after it.
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\a', from)) != std::string_view::npos; from = at + 1) {
    if (at > from) host_->text(to, text.substr(from, at - from), *codePage_);
    host_->bell(to);
  }
  if (from < text.size()) host_->text(to, text.substr(from), *codePage_);
}

void Machine::console(std::string_view text) {
  switch (display_) {
    // In line mode bells are held with the text and ring in their place when it is released. On
    // the text screen they ring now and are left out of the held text, so they do not ring twice.
    // Under graphics the text is dropped and just the bell is heard.
    case Display::kLines:
      heldConsole_.append(text);
      return;
    case Display::kTextScreen:
      for (char c : text)
        if (c == '\a')
          host_->bell(Stream::kConsole);
        else
          heldConsole_ += c;
      return;
    case Display::kGraphics:
      for (char c : text)
        if (c == '\a') host_->bell(Stream::kConsole);
      return;
  }
}

void Machine::releaseHeld() {
  const std::string held = std::move(heldConsole_);
  // A moved-from string has no specified content, so it is emptied explicitly.
  heldConsole_.clear();
  toHost(Stream::kConsole, held);
}

// Puts one code on the cells as a console would: 8 steps back without erasing, 10 moves down in
// the same column, 13 returns to column 1, and 7 takes no cell.
void Machine::place(std::uint8_t c) {
  switch (c) {
    case 7:
      break;
    case 8:
      if (curX_ > 1) --curX_;
      break;
    case 10:
      newLine();
      break;
    case 13:
      curX_ = 1;
      break;
    default:
      putGlyph(c);
  }
}

void Machine::write(std::string_view text) {
  if (!dosStdio_)
    for (unsigned char c : text) place(c);
  emit(text);
}

// Goes to the host at once, past the text cells, the held console text and the switch to standard
// output.
void Machine::note(std::string_view text) {
  consoleLog_.append(text);
  toHost(Stream::kConsole, text);
}

void Machine::writeLn(std::string_view text) {
  write(text);
  if (!dosStdio_) {
    // The cells need the column reset as well as the new line, while the stream gets a plain '\n';
    // writing "\n" through write() would leave the cursor in its column.
    curX_ = 1;
    newLine();
  }
  emit("\n");
}

// ---- keyboard ----

void Machine::pushKey(int code) { keys_.push_back(code & 0xFF); }

bool Machine::keyPressed() {
  if (keys_.empty()) follow(host_->pollKeys(*this));
  return !keys_.empty();
}

int Machine::readKey() {
  if (keys_.empty()) follow(host_->pollKeys(*this));
  if (keys_.empty()) {
    // A key already queued is returned without touching the display; only a real wait puts up the
    // screen and presents it. An extended key takes two calls: F1 gives 0, then 59.
    if (display_ == Display::kLines) showTextScreen();  // a key is read on the screen
    present();
    while (keys_.empty()) follow(host_->waitForKey(*this));
  }
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void Machine::flushKeyboard() {
  // Polls first, so that keys which have arrived but are still with the host are discarded too.
  follow(host_->pollKeys(*this));
  keys_.clear();
}

// ---- time, randomness, sound ----

void Machine::delay(std::int64_t delay_ms) {
  // Presents even for a delay of zero or less, which then does not sleep.
  present();
  if (delay_ms > 0) follow(host_->sleep(*this, delay_ms));
}

void Machine::randomize() { rng_ = 0x2545F4914F6CDD1Dull ^ host_->timeOfDay_ns(); }

double Machine::randomReal() {
  // splitmix64
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53, so the
  // result is at least 0 and below 1.
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

int Machine::randomBelow(int bound) {
  // No number is drawn here, so the random sequence does not advance. Otherwise the result is 0 to
  // bound - 1: with bound 6, 0.99 gives 5.
  if (bound <= 0) return 0;
  return static_cast<int>(randomReal() * bound);
}

void Machine::sound(int freq_hz) {
  // An unchanged frequency is neither logged nor presented, so noSound costs nothing when the
  // speaker is already silent.
  if (freq_hz == toneNow_) return;
  // The picture is shown before the sound changes: a tone starts with the picture it belongs
  // to, and the drawing does not fall inside the tone's time.
  present();
  toneNow_ = freq_hz;
  tones_.push_back({now_ms(), freq_hz});
  host_->tone(freq_hz);
}

void Machine::noSound() { sound(0); }

// ---- DOS ----

void Machine::setCommandLine(std::vector<std::string> systemArgs) {
  args.clear();
  for (const auto& a : systemArgs) args.push_back(codePage_->fromSystem(a));
  hostArgs = std::move(systemArgs);
}

// Finds what the system called an argument by comparing its page codes; args and hostArgs share
// their indexes. If two arguments have equal codes the first wins, and a name not among them is
// converted from the page.
std::string Machine::hostName(const std::string& codes) const {
  for (std::size_t i = 0; i < args.size() && i < hostArgs.size(); ++i)
    if (args[i] == codes) return hostArgs[i];
  return codePage_->toUtf8(codes);
}

// Only keeps count of the free heap; a refused request leaves the count as it was.
bool Machine::allocate(std::int64_t bytes) {
  if (bytes > heapFree_) return false;
  heapFree_ -= bytes;
  return true;
}

// ---- graphics ----

int Machine::registerDriver() {
  graphResult_ = driverRegistrable_ ? kGrOk : kGrInvalidDriver;
  return driverRegistrable_ ? 1 : kGrInvalidDriver;
}

const char* Machine::graphErrorMsg(int code) {
  switch (code) {
    case kGrOk: return "No error";
    case kGrNotDetected: return "Graphics hardware not detected";
    case kGrInvalidDriver: return "Invalid device driver file";
    case kGrInvalidMode: return "Invalid graphics mode for selected driver";
    case kGrNoDisplay: return "Graphics display could not be opened";
    default: return "Graphics error";
  }
}

int Machine::initGraph() {
  if (host_->detectAdapter() < 0) return graphResult_ = kGrNotDetected;
  // Text written before the picture stays where it is, above it.
  releaseHeld();
  if (!host_->openGraphics()) return graphResult_ = kGrNoDisplay;
  display_ = Display::kGraphics;
  // Remembered for restoreCrtMode. Both failure returns come earlier, so a failed start leaves the
  // video mode and drawing state unchanged.
  textModeBeforeGraphics_ = videoMode_;
  videoMode_ = kModeCga;
  graphicsActive_ = true;
  pixels_.fill(0);
  view_ = Viewport{};
  drawColour_ = 3;
  bkColour_ = 0;
  fill_ = FillSettings{};
  line_ = LineSettings{};
  text_ = TextSettings{};
  return graphResult_ = kGrOk;
}

void Machine::restoreCrtMode() {
  // The loudspeaker falls silent with the graphics screen (the game's sound belongs to it).
  if (videoMode_ == kModeCga) {
    // Must precede the mode change: stopping a tone presents the machine once more, and that
    // should still show the picture.
    noSound();
    videoMode_ = textModeBeforeGraphics_;
  }
  host_->closeGraphics();
  if (display_ == Display::kGraphics) display_ = Display::kLines;
}

void Machine::closeGraph() { graphicsActive_ = false; }

void Machine::setViewport(int x1, int y1, int x2, int y2, bool clip) {
  // Corners outside the screen are pulled to its edge, unlike setWindow, which refuses them.
  x1 = std::clamp(x1, 0, kGfxWidth - 1), x2 = std::clamp(x2, 0, kGfxWidth - 1);
  y1 = std::clamp(y1, 0, kGfxHeight - 1), y2 = std::clamp(y2, 0, kGfxHeight - 1);
  view_ = {x1, y1, x2, y2, clip};
}

void Machine::putPixel(int x, int y, int value) {
  int sx = view_.x1 + x, sy = view_.y1 + y;
  // x and y count from the viewport's corner. Clipping to the viewport is optional, but the screen
  // test that follows applies either way and keeps the index inside pixels_.
  if (view_.clip && (sx > view_.x2 || sy > view_.y2 || x < 0 || y < 0)) return;
  if (sx < 0 || sy < 0 || sx >= kGfxWidth || sy >= kGfxHeight) return;
  pixels_[sy * kGfxWidth + sx] = static_cast<std::uint8_t>(value & 3);
}

void Machine::horizontalLine(int x1, int x2, int y, int value) {
  for (int x = x1; x <= x2; ++x) putPixel(x, y, value);
}

void Machine::bar(int x1, int y1, int x2, int y2) {
  // Any pattern other than kEmpty is drawn solid.
  int value = fill_.pattern == Fill::kEmpty ? 0 : fill_.colour;
  for (int y = y1; y <= y2; ++y) horizontalLine(x1, x2, y, value);
}

void Machine::rectangle(int x1, int y1, int x2, int y2) {
  int h = line_.thickness >= 3 ? 1 : 0;  // a thick line spreads one pixel to each side
  for (int d = -h; d <= h; ++d) {
    // Widened by h so that thick corners are filled: with thickness 3 and a corner at (10, 10),
    // the line starts at x = 9 and covers rows 9 to 11.
    horizontalLine(x1 - h, x2 + h, y1 + d, drawColour_);
    horizontalLine(x1 - h, x2 + h, y2 + d, drawColour_);
    for (int y = y1; y <= y2; ++y) {
      putPixel(x1 + d, y, drawColour_);
      putPixel(x2 + d, y, drawColour_);
    }
  }
}

void Machine::outTextXY(int x, int y, std::string_view text) {
  int size = text_.size < 1 ? 1 : text_.size;
  // The host gets screen coordinates, while putPixel below adds the viewport's corner itself.
  host_->graphicsText(view_.x1 + x, view_.y1 + y, size, drawColour_, text);
  for (unsigned char c : text) {
    for (int row = 0; row < 8; ++row) {
      std::uint8_t bits;
      if (c < 128)
        bits = codePage_->glyph8x8(c)[row];
      else
        bits = upperFont ? (*upperFont)[(c - 128) * 8 + row] : 0;
      for (int col = 0; col < 8; ++col) {
        // The highest bit is the leftmost column. Clear bits are skipped, so the picture shows
        // through between the strokes. A set bit becomes a block of size by size pixels: at size
        // 2, column 3 starts at x + 6.
        if (!(bits & (0x80 >> col))) continue;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx)
            putPixel(x + col * size + dx, y + row * size + dy, drawColour_);
      }
    }
    x += 8 * size;
  }
}

int Machine::pcColourOf(int value) const {
  static constexpr int kPalette[4] = {0, 11, 13, 15};
  // Pixel value 0 follows the background colour that can be set; the others have fixed PC colours,
  // so value 2 is 13.
  return value == 0 ? bkColour_ : kPalette[value & 3];
}

}  // namespace pc
