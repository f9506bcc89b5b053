// Console text as a PC's screen (see consoleview.h).
#include "platform/picture/consoleview.h"

#include <algorithm>

#include "platform/text/codepage.h"
#include "platform/picture/pixels.h"

namespace pc {

// Keeps an 80x25 grid of codes with a cursor: write() interprets the line controls and places
// other codes, newLine() advances or scrolls, and rowText() and render() read the grid without
// changing it.
void ConsoleView::newLine() {
  x_ = 0;
  if (y_ < kRows - 1) {
    ++y_;
    return;
  }
  // The cursor stays on the last row while rows 2..25 move up one; copying forwards is sound
  // because the destination lies before the source.
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), ' ');
}

void ConsoleView::write(std::string_view codes) {
  for (unsigned char c : codes) {
    written_ = true;
    switch (c) {
      case '\n':
        newLine();
        continue;
      case '\r':
        x_ = 0;
        continue;
      case '\b':
        if (x_ > 0) --x_;
        continue;
      case '\a':  // rung, not drawn
        continue;
      case '\t':
        x_ = (x_ / 8 + 1) * 8;
        // From column index 75 the stop is (9 + 1) * 8 = 80, past the last cell, so the line must
        // end here.
        if (x_ == kCols) newLine();
        continue;
      default:
        break;
    }
    cells_[y_ * kCols + x_++] = c;
    // A '\n' right after 80 characters therefore moves down a second time and leaves a blank row.
    if (x_ == kCols) newLine();  // as the PC's console: the cursor moves on at once
  }
}

std::string ConsoleView::rowText(int row) const {
  const auto* begin = cells_.data() + (row - 1) * kCols;
  return std::string(begin, begin + kCols);
}

void ConsoleView::render(const CodePage& page, std::uint32_t* out) const {
  const std::uint32_t fg = 0xFF000000u | kPcRgb[7];
  const std::uint32_t bg = 0xFF000000u | kPcRgb[0];
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      const auto& glyph = page.glyph8x16(cells_[row * kCols + col]);
      std::uint32_t* cell = out + row * 16 * kTextPixelWidth + col * 8;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) cell[y * kTextPixelWidth + x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
    }
}

}  // namespace pc
