// The emulated PC's screens as pixels (see pixels.h).
#include "platform/picture/pixels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/text/codepage.h"
#include "platform/machine.h"

namespace pc {

// Draws the machine's graphics or text screen into a caller's pixel buffer, reads characters back
// from the graphics picture, and scales a finished picture into a window. Both frame functions
// take their colours from this table through pixelOf, which also settles the byte order. For
// scaling, pictureRect chooses the place, taps works out for each direction which source pixels
// feed an output pixel, and scalePicture blends across first and then down.
const std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {
constexpr std::uint32_t kOpaque = 0xFF000000u;

// PC colour `c` (0..15) as an opaque pixel in `order`.
std::uint32_t pixelOf(int c, PixelOrder order) {
  const std::uint32_t rgb = kPcRgb[c];
  if (order == PixelOrder::kArgb) return kOpaque | rgb;
  // Red and blue change places while green stays: 0xAA5500 becomes 0xFF0055AA, which lies in
  // little-endian memory as AA 55 00 FF.
  return kOpaque | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}
}  // namespace

void graphicsFrame(const Machine& m, std::uint32_t* out, PixelOrder order) {
  std::uint32_t palette[4];
  for (int v = 0; v < 4; ++v) palette[v] = pixelOf(m.pcColourOf(v), order);
  for (std::uint8_t v : m.pixels()) *out++ = palette[v & 3];
}

void textFrame(const Machine& m, std::uint32_t* out, bool cursor_on, PixelOrder order) {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const auto& glyph = m.codePage().glyph8x16(m.charAt(col, row));
      const int attr = m.attrAt(col, row);
      const std::uint32_t fg = pixelOf(attr & 15, order);
      const std::uint32_t bg = pixelOf((attr >> 4) & 7, order);
      // Two pixels at a time: for two bits of a glyph row (the left pixel's the higher), the pair
      // of pixels in memory order (the left one in the low half).
      static_assert(std::endian::native == std::endian::little);
      std::uint64_t pairs[4];
      for (unsigned i = 0; i < 4; ++i)
        pairs[i] = ((i & 2) ? fg : bg) | (std::uint64_t{(i & 1) ? fg : bg} << 32);
      std::uint32_t* cell = out + (row - 1) * 16 * kTextPixelWidth + (col - 1) * 8;
      for (int y = 0; y < 16; ++y, cell += kTextPixelWidth) {
        const unsigned bits = glyph[y];
        // A glyph row of 0xB0 (10110000) picks pairs 2, 3, 0, 0: one pixel set, one clear, two
        // set, four clear.
        for (int x = 0; x < 4; ++x) std::memcpy(cell + 2 * x, &pairs[(bits >> (6 - 2 * x)) & 3], 8);
      }
    }
  if (!cursor_on || !m.cursorVisible()) return;
  // The cursor is window-relative and both origins are 1-based, hence the -1: column 1 of a window
  // starting at 20 is screen column 20.
  const int col = m.windowLeft() + m.whereX() - 1;
  const int row = m.windowTop() + m.whereY() - 1;
  if (col < 1 || col > kCols || row < 1 || row > kRows) return;
  std::uint8_t start, end;
  m.cursorShape(start, end);
  start &= 0x1F;
  end &= 0x1F;
  if (start > 7 || start > end) return;
  if (end > 7) end = 7;
  const std::uint32_t fg = pixelOf(m.attrAt(col, row) & 15, order);
  std::uint32_t* cell = out + (row - 1) * 16 * kTextPixelWidth + (col - 1) * 8;
  // Each of the 8 scan lines covers two of the 16 pixel rows, so the shape 6..7 fills rows 12 to
  // 15.
  for (int y = start * 2; y < end * 2 + 2; ++y)
    for (int x = 0; x < 8; ++x) cell[y * kTextPixelWidth + x] = fg;
}


// Samples only the top left screen pixel of each font pixel and compares the 8x8 pattern with the
// code page. Where several codes share a shape, the lowest one is returned. The whole cell must
// lie inside the picture, since pixel() does not check its coordinates.
int glyphAt(const Machine& m, int x, int y, int size) {
  std::array<std::uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (m.pixel(x + size * c, y + size * r) != 0) rows[r] = static_cast<std::uint8_t>(rows[r] | (0x80 >> c));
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

namespace pc {

int wholeMultipleThatFits(int sw, int area_w, int area_h, int frame_w, int frame_h) {
  // The tighter direction decides: width 320 in a 1920x1080 area without a frame gives min(6, 4) =
  // 4.
  const int k = std::min((area_w - frame_w) / pictureUnitWidth(sw), (area_h - frame_h) / pictureUnitHeight(sw));
  return std::max(k, 1);
}

PictureRect pictureRect(int sw, int ww, int wh) {
  const int uw = pictureUnitWidth(sw), uh = pictureUnitHeight(sw);
  const int k = std::min(ww / uw, wh / uh);
  int w, h;
  // Only a factor of exactly 1 keeps the unit size; 0 (window too small) and 2 or more both fill
  // the window. For sw 320, 600x400 gives 320x240 at (140, 80), while 1000x600 first tries height
  // 750, then settles on 800x600 at (100, 0).
  if (k == 1) {
    w = uw, h = uh;
  } else {
    w = ww, h = ww * uh / uw;
    if (h > wh) h = wh, w = wh * uw / uh;
  }
  return {(ww - w) / 2, (wh - h) / 2, w, h};
}

namespace {

// One output pixel of a direction: source pixels i0 and i1 blended, i1 weighing w of 256.
struct Tap {
  int i0, i1, w;
};

// The taps of n output pixels showing s source pixels.
std::vector<Tap> taps(int s, int n) {
  std::vector<Tap> out(static_cast<std::size_t>(n));
  const double scale = static_cast<double>(n) / s;
  const bool nearest = n % s == 0 || (scale >= 1 && scale < 2);
  const int prescale = std::max(1, n / s);
  // When shrinking, prescale is 1 and this is 0, so the formula below becomes plain bilinear. At
  // 320 to 800, prescale is 2 and the middle half of each source pixel stays unblended.
  const double range = 0.5 - 0.5 / prescale;  // the part of a source pixel drawn unblended
  for (int i = 0; i < n; ++i) {
    const double t = (i + 0.5) / scale;  // the output pixel's centre in source pixels
    const double cell = std::floor(t);
    if (nearest) {
      const int k = std::min(static_cast<int>(cell), s - 1);
      out[i] = {k, k, 0};
      continue;
    }
    const double d = t - cell - 0.5;
    // Inside the unblended part this is exactly cell. At 320 to 800, output pixel 1 has t = 0.6
    // and gives 0, while pixel 2 has t = 1.0 and gives 0.5, an even blend of source pixels 0 and
    // 1.
    const double pos = cell + (d - std::clamp(d, -range, range)) * prescale;  // a centre at +0.5
    const double base = std::floor(pos);
    int w = static_cast<int>(std::lround((pos - base) * 256));
    int i0 = static_cast<int>(base);
    // Rounding can reach a full 256, which is the next pixel alone; folding it keeps w in 0..255
    // and lets callers treat 0 as "no blend".
    if (w == 256) ++i0, w = 0;
    int i1 = i0 + 1;
    // At the borders a tap may point one pixel outside the source; clamping makes it repeat the
    // edge pixel.
    i0 = std::clamp(i0, 0, s - 1);
    i1 = std::clamp(i1, 0, s - 1);
    out[i] = {i0, i1, w};
  }
  return out;
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, int w) {
  if (w == 0) return a;
  const std::uint32_t v = 256 - static_cast<std::uint32_t>(w), u = static_cast<std::uint32_t>(w);
  // Red and blue are blended in one multiplication: the weights add up to 256, so a channel
  // reaches at most 255 * 256 and cannot carry into its neighbour.
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * u) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * u) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

void scalePicture(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dw, int dh, int pitch) {
  const PictureRect r = pictureRect(sw, dw, dh);
  const std::uint32_t black = 0xFF000000u;
  for (int y = 0; y < dh; ++y) {
    std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < r.y || y >= r.y + r.h) {
      std::fill(row, row + dw, black);
      continue;
    }
    std::fill(row, row + r.x, black);
    std::fill(row + r.x + r.w, row + dw, black);
  }
  // A very small window can round a side down to 0; it has already been filled with black.
  if (r.w <= 0 || r.h <= 0) return;
  const std::vector<Tap> across = taps(sw, r.w), down = taps(sh, r.h);
  // Source rows scaled across, kept while consecutive output rows use them.
  std::vector<std::uint32_t> cache[2] = {std::vector<std::uint32_t>(static_cast<std::size_t>(r.w)),
                                         std::vector<std::uint32_t>(static_cast<std::size_t>(r.w))};
  int cached[2] = {-1, -1};
  auto scaledRow = [&](int sy) -> const std::uint32_t* {
    for (int c = 0; c < 2; ++c)
      if (cached[c] == sy) return cache[c].data();
    // Going down the picture, the pair 4, 5 is followed by 5, 6: row 5 is found in its slot and
    // row 6 replaces row 4, so a source row is not scaled again for each output row.
    const int c = cached[0] == sy - 1 ? 1 : 0;  // keep the row above, which a seam blends with
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(sy) * sw;
    for (int x = 0; x < r.w; ++x) cache[c][x] = blend(s[across[x].i0], s[across[x].i1], across[x].w);
    cached[c] = sy;
    return cache[c].data();
  };
  for (int y = 0; y < r.h; ++y) {
    const Tap& t = down[y];
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(r.y + y) * pitch + r.x;
    const std::uint32_t* a = scaledRow(t.i0);
    if (t.w == 0) {
      std::copy(a, a + r.w, out);
      continue;
    }
    // i1 is i0 or i0 + 1, so fetching it never evicts row i0.
    const std::uint32_t* b = scaledRow(t.i1);
    a = scaledRow(t.i0);  // still cached: the two rows sit in the two slots
    for (int x = 0; x < r.w; ++x) out[x] = blend(a[x], b[x], t.w);
  }
}

}  // namespace pc
