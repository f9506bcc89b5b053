// The emulated PC: text console, keyboard, clock, sound, DOS services and graphics in memory.
#include "platform/machine.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace pc {

Machine::Machine(Host& host) : host_(&host) {
  std::array<std::uint8_t, 1024> upper{};
  for (int c = 128; c < 256; ++c)
    std::memcpy(&upper[(c - 128) * 8], kFont8x8[c].data(), 8);
  upperFont = upper;
  for (int i = 0; i < kScreenBytes; i += 2) {
    colour_[i] = ' ', colour_[i + 1] = kLightGray;
    mono_[i] = ' ', mono_[i + 1] = kLightGray;
  }
}

void Machine::halt(int code) {
  present();
  noSound();
  throw Halt{code};
}

// ---- text console ----

void Machine::setTextMode80x25() {
  videoMode_ = 3;
  winX1_ = 1, winY1_ = 1, winX2_ = kCols, winY2_ = kRows;
  attr_ = kLightGray;
  clearWindow();
  host_->textModeSet();
}

void Machine::setWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > kRows || x1 > x2 || y1 > y2) return;
  winX1_ = x1, winY1_ = y1, winX2_ = x2, winY2_ = y2;
  curX_ = curY_ = 1;
}

std::uint8_t* Machine::cell(int col, int row) {
  return segment(textSegment()) + ((row - 1) * kCols + (col - 1)) * 2;
}
const std::uint8_t* Machine::cell(int col, int row) const {
  const auto& mem = videoMode_ == 7 ? mono_ : colour_;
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
  if (++curX_ > windowWidth()) {
    curX_ = 1;
    newLine();
  }
}

void Machine::emit(std::string_view text) {
  (dosStdio_ ? stdoutLog_ : consoleLog_).append(text);
  for (char c : text)
    if (c == '\a') bells_.push_back(now_ms());
  if (dosStdio_) {
    // On the standard output the bell is a character of the stream, in its place.
    if (!text.empty()) host_->stdoutText(text);
    return;
  }
  // On the console each bell rings between the text before it and the text after it.
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\a', from)) != std::string_view::npos; from = at + 1) {
    if (at > from) host_->consoleText(text.substr(from, at - from));
    host_->bell();
  }
  if (from < text.size()) host_->consoleText(text.substr(from));
}

void Machine::write(std::string_view text) {
  if (!dosStdio_) {
    for (unsigned char c : text) {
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
  }
  emit(text);
}

void Machine::writeLn(std::string_view text) {
  write(text);
  if (!dosStdio_) {
    curX_ = 1;
    newLine();
  }
  emit("\n");
}

// ---- keyboard ----

void Machine::pushKey(int code) { keys_.push_back(code & 0xFF); }

bool Machine::keyPressed() {
  if (keys_.empty()) host_->pollKeys(*this);
  return !keys_.empty();
}

int Machine::readKey() {
  if (keys_.empty()) host_->pollKeys(*this);
  if (keys_.empty()) {
    present();
    while (keys_.empty()) host_->waitForKey(*this);
  }
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void Machine::flushKeyboard() {
  host_->pollKeys(*this);
  keys_.clear();
}

// ---- time, randomness, sound ----

void Machine::delay(std::int64_t delay_ms) {
  present();
  if (delay_ms > 0) host_->sleep(*this, delay_ms);
}

void Machine::randomize() { rng_ = 0x2545F4914F6CDD1Dull ^ host_->timeOfDay_ns(); }

double Machine::randomReal() {
  // splitmix64
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

int Machine::randomBelow(int bound) {
  if (bound <= 0) return 0;
  return static_cast<int>(randomReal() * bound);
}

void Machine::sound(int freq_hz) {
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
  for (const auto& a : systemArgs) args.push_back(systemToCp437(a));
  hostArgs = std::move(systemArgs);
}

std::string Machine::hostName(const std::string& cp437) const {
  for (std::size_t i = 0; i < args.size() && i < hostArgs.size(); ++i)
    if (args[i] == cp437) return hostArgs[i];
  return cp437ToUtf8(cp437);
}

bool Machine::allocate(std::int64_t bytes) {
  if (bytes > heapFree_) return false;
  heapFree_ -= bytes;
  return true;
}

// ---- graphics ----

int Machine::registerDriver() {
  graphResult_ = driverRegistrable ? 0 : -4;
  return driverRegistrable ? 1 : -4;
}

const char* Machine::graphErrorMsg(int code) {
  switch (code) {
    case 0: return "No error";
    case -2: return "Graphics hardware not detected";
    case -4: return "Invalid device driver file";
    case -10: return "Invalid graphics mode for selected driver";
    case -11: return "Graphics display could not be opened";
    default: return "Graphics error";
  }
}

int Machine::initGraph() {
  if (host_->detectAdapter() < 0) return graphResult_ = -2;
  if (!host_->openGraphics()) return graphResult_ = -11;
  textModeBeforeGraphics_ = videoMode_;
  videoMode_ = 4;
  graphicsActive_ = true;
  pixels_.fill(0);
  view_ = Viewport{};
  colour_c_ = 3;
  bkColour_ = 0;
  fill_ = FillSettings{};
  line_ = LineSettings{};
  text_ = TextSettings{};
  return graphResult_ = 0;
}

void Machine::restoreCrtMode() {
  if (videoMode_ == 4) videoMode_ = textModeBeforeGraphics_;
  host_->closeGraphics();
}

void Machine::closeGraph() { graphicsActive_ = false; }

void Machine::setViewport(int x1, int y1, int x2, int y2, bool clip) {
  x1 = std::clamp(x1, 0, kGfxWidth - 1), x2 = std::clamp(x2, 0, kGfxWidth - 1);
  y1 = std::clamp(y1, 0, kGfxHeight - 1), y2 = std::clamp(y2, 0, kGfxHeight - 1);
  view_ = {x1, y1, x2, y2, clip};
}

void Machine::putPixel(int x, int y, int value) {
  int sx = view_.x1 + x, sy = view_.y1 + y;
  if (view_.clip && (sx > view_.x2 || sy > view_.y2 || x < 0 || y < 0)) return;
  if (sx < 0 || sy < 0 || sx >= kGfxWidth || sy >= kGfxHeight) return;
  pixels_[sy * kGfxWidth + sx] = static_cast<std::uint8_t>(value & 3);
}

void Machine::horizontalLine(int x1, int x2, int y, int value) {
  for (int x = x1; x <= x2; ++x) putPixel(x, y, value);
}

void Machine::bar(int x1, int y1, int x2, int y2) {
  int value = fill_.pattern == Fill::kEmpty ? 0 : fill_.colour;
  for (int y = y1; y <= y2; ++y) horizontalLine(x1, x2, y, value);
}

void Machine::rectangle(int x1, int y1, int x2, int y2) {
  int h = line_.thickness >= 3 ? 1 : 0;  // a thick line spreads one pixel to each side
  for (int d = -h; d <= h; ++d) {
    horizontalLine(x1 - h, x2 + h, y1 + d, colour_c_);
    horizontalLine(x1 - h, x2 + h, y2 + d, colour_c_);
    for (int y = y1; y <= y2; ++y) {
      putPixel(x1 + d, y, colour_c_);
      putPixel(x2 + d, y, colour_c_);
    }
  }
}

void Machine::outTextXY(int x, int y, std::string_view text) {
  int size = text_.size < 1 ? 1 : text_.size;
  host_->graphicsText(view_.x1 + x, view_.y1 + y, size, colour_c_, text);
  for (unsigned char c : text) {
    for (int row = 0; row < 8; ++row) {
      std::uint8_t bits;
      if (c < 128)
        bits = kFont8x8[c][row];
      else
        bits = upperFont ? (*upperFont)[(c - 128) * 8 + row] : 0;
      for (int col = 0; col < 8; ++col) {
        if (!(bits & (0x80 >> col))) continue;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx)
            putPixel(x + col * size + dx, y + row * size + dy, colour_c_);
      }
    }
    x += 8 * size;
  }
}

int Machine::pcColourOf(int value) const {
  static constexpr int kPalette[4] = {0, 11, 13, 15};
  return value == 0 ? bkColour_ : kPalette[value & 3];
}

}  // namespace pc
