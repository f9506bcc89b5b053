// The emulated PC's screens as pixels (see pixels.h).
#include "platform/pixels.h"

#include "platform/codepage.h"
#include "platform/machine.h"

namespace pc {

// Turns the machine's screen state into opaque pixels, and reads characters back from its graphics
// pixels. Both frame functions look colours up in this table and write into the caller's buffer;
// textFrame then paints the cursor over the finished cells. glyphText goes the other way through
// glyphAt, which compares the machine's own pixels with the 8x8 font.
const std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {
constexpr std::uint32_t kOpaque = 0xFF000000u;
}

void graphicsFrame(const Machine& m, std::uint32_t* out) {
  std::uint32_t palette[4];
  for (int v = 0; v < 4; ++v) palette[v] = kOpaque | kPcRgb[m.pcColourOf(v)];
  for (std::uint8_t v : m.pixels()) *out++ = palette[v & 3];
}

void textFrame(const Machine& m, std::uint32_t* out, bool cursor_on) {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const auto& glyph = m.codePage().glyph8x16(m.charAt(col, row));
      const int attr = m.attrAt(col, row);
      const std::uint32_t fg = kOpaque | kPcRgb[attr & 15];
      const std::uint32_t bg = kOpaque | kPcRgb[(attr >> 4) & 7];
      // Columns and rows count from 1: column 2 of row 2 starts at 16 * 640 + 8 = 10248.
      std::uint32_t* cell = out + (row - 1) * 16 * kTextPixelWidth + (col - 1) * 8;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) cell[y * kTextPixelWidth + x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
    }
  if (!cursor_on || !m.cursorVisible()) return;
  const int col = m.windowLeft() + m.whereX() - 1;
  const int row = m.windowTop() + m.whereY() - 1;
  if (col < 1 || col > kCols || row < 1 || row > kRows) return;
  std::uint8_t start, end;
  m.cursorShape(start, end);
  start &= 0x1F;
  end &= 0x1F;
  // A start line below the cell or past the end line draws no cursor; an end line that is too
  // large is clamped.
  if (start > 7 || start > end) return;
  if (end > 7) end = 7;
  const std::uint32_t fg = kOpaque | kPcRgb[m.attrAt(col, row) & 15];
  std::uint32_t* cell = out + (row - 1) * 16 * kTextPixelWidth + (col - 1) * 8;
  for (int y = start * 2; y < end * 2 + 2; ++y)
    for (int x = 0; x < 8; ++x) cell[y * kTextPixelWidth + x] = fg;
}


int glyphAt(const Machine& m, int x, int y, int size) {
  std::array<std::uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (m.pixel(x + size * c, y + size * r) != 0) rows[r] = static_cast<std::uint8_t>(rows[r] | (0x80 >> c));
  // Answered before the search, so that another code with an empty glyph is not returned; among
  // equal glyphs the lowest code wins.
  if (rows == std::array<std::uint8_t, 8>{}) return ' ';
  for (int code = 1; code < 256; ++code)
    if (code != ' ' && m.codePage().glyph8x8(static_cast<std::uint8_t>(code)) == rows) return code;
  return -1;
}

std::string glyphText(const Machine& m, int x, int y, int n, int size) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const int code = glyphAt(m, x + 8 * size * i, y, size);
    s += static_cast<char>(code < 0 ? '?' : code);
  }
  return s;
}

}  // namespace pc
