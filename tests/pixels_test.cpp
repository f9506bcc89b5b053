// The fonts and the screens drawn as pixels: every code has its own picture, and the text screen
// shows each cell in its colours with the cursor where the machine has it.
#include <map>
#include <set>

#include "harness.h"
#include "platform/pixels.h"

namespace {

using lgtest::Sim;

template <std::size_t H>
void expectDistinctPictures(const std::array<std::array<std::uint8_t, H>, 256>& font) {
  const std::set<int> blank = {0, 32, 255};
  std::map<std::array<std::uint8_t, H>, int> seen;
  for (int code = 0; code < 256; ++code) {
    const auto& rows = font[code];
    const bool empty = rows == std::array<std::uint8_t, H>{};
    EXPECT_EQ(empty, blank.count(code) == 1) << "code " << code;
    if (empty) continue;
    auto [it, fresh] = seen.emplace(rows, code);
    EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code << " look alike";
  }
}

TEST(Fonts, EveryCodeHasItsOwnPicture) {
  expectDistinctPictures(pc::kFont8x8);
  expectDistinctPictures(pc::kFont8x16);
}

TEST(Fonts, KnownPictures) {
  using Rows = std::array<std::uint8_t, 8>;
  const std::pair<int, Rows> known[] = {
      {132, {0x66, 0x00, 0x3C, 0x06, 0x3E, 0x66, 0x3F, 0x00}},  // the reference a-umlaut
      {179, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},  // single vertical line
      {186, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // double vertical line
      {196, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // single horizontal line
      {205, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // double horizontal line
      {16, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},   // right-pointing triangle
      {30, {0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00}},   // up-pointing triangle
      {'A', {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}},
  };
  for (const auto& [code, rows] : known) EXPECT_EQ(pc::kFont8x8[code], rows) << "code " << code;
}

TEST(TextFrame, CellsInTheirColoursAndTheCursorOverItsScanLines) {
  Sim s;
  s.m.setTextColour(14);
  s.m.setTextBackground(1);
  s.m.gotoXY(3, 2);
  s.m.write("\xDB");  // full block: all foreground
  std::vector<std::uint32_t> px(pc::kTextPixelWidth * pc::kTextPixelHeight);
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * pc::kTextPixelWidth + x)] & 0xFFFFFF; };

  pc::textFrame(s.m, px.data(), false);
  EXPECT_EQ(at(2 * 8 + 4, 1 * 16 + 8), 0xFFFF55u);  // the block in yellow
  EXPECT_EQ(at(0, 0), 0x000000u);                    // a blank cell of the cleared screen
  const int cx = 3 * 8, cy = 16;                     // the cursor's cell: column 4, row 2
  EXPECT_EQ(at(cx, cy + 15), 0x000000u);             // no cursor drawn when cursor_on is false

  pc::textFrame(s.m, px.data(), true);
  // Scan lines 6 and 7 of 8 are the four bottom pixel rows of 16, in the cell's foreground.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(at(cx + 3, cy + y) != 0, y >= 12) << "row " << y;

  s.m.setCursorShape(0x20, 0);  // hidden
  pc::textFrame(s.m, px.data(), true);
  EXPECT_EQ(at(cx + 3, cy + 15), 0x000000u);
}

TEST(GlyphReader, ReadsWhatWasDrawnAtEachSize) {
  // The reader the tests and lg_picture share: text drawn in any colour comes back, blanks as
  // blanks, and a picture that is no character's as unknown.
  for (int size : {1, 2}) {
    Sim s;
    ASSERT_EQ(s.m.initGraph(), 0);
    s.m.setColour(2);
    s.m.setTextSize(size);
    s.m.outTextXY(10, 20, std::string("A \x84\x01\xDB~", 6));
    EXPECT_EQ(pc::glyphText(s.m, 10, 20, 7, size), std::string("A \x84\x01\xDB~ ", 7)) << size;
    EXPECT_EQ(pc::glyphAt(s.m, 10 + 8 * size, 20, size), ' ');
    s.m.putPixel(10 + 8 * size, 20, 3);  // one dot in the blank cell
    EXPECT_EQ(pc::glyphAt(s.m, 10 + 8 * size, 20, size), -1);
    EXPECT_EQ(pc::glyphText(s.m, 10, 20, 2, size), "A?");
  }
}

TEST(GraphicsFrame, PixelValuesInThePalette) {
  Sim s;
  ASSERT_GE(s.m.registerDriver(), 0);
  ASSERT_EQ(s.m.initGraph(), 0);
  s.m.putPixel(5, 7, 2);
  std::vector<std::uint32_t> px(pc::kGfxWidth * pc::kGfxHeight);
  pc::graphicsFrame(s.m, px.data());
  EXPECT_EQ(px[7 * pc::kGfxWidth + 5], 0xFF000000u | pc::kPcRgb[s.m.pcColourOf(2)]);
  EXPECT_EQ(px[0], 0xFF000000u | pc::kPcRgb[s.m.pcColourOf(0)]);
}

}  // namespace
