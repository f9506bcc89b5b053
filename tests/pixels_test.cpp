// The fonts and the screens drawn as pixels: every code has its own picture, and the text screen
// shows each cell in its colours with the cursor where the machine has it.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "harness.h"
#include "platform/text/codepage.h"
#include "platform/text/generated/tables.h"
#include "platform/picture/pixels.h"
#include "platform/picture/screen_picture.h"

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
  for (const auto& [code, rows] : known) EXPECT_EQ(pc::CodePage::cp437().glyph8x8(static_cast<std::uint8_t>(code)), rows) << "code " << code;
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

TEST(TextFrame, EveryCellItsGlyphInItsColours) {
  // Each of the 256 characters in its own colours, against the font's bits pixel by pixel.
  Sim s;
  for (int i = 0; i < pc::kRows * pc::kCols; ++i) {
    s.m.setTextColour(i % 16);
    s.m.setTextBackground((i / 16) % 8);
    s.m.write(std::string(1, static_cast<char>(i % 256 == 0 ? ' ' : i % 256)));
  }
  std::vector<std::uint32_t> px(pc::kTextPixelWidth * pc::kTextPixelHeight);
  pc::textFrame(s.m, px.data(), false);
  for (int row = 1; row <= pc::kRows; ++row)
    for (int col = 1; col <= pc::kCols; ++col) {
      const auto& glyph = s.m.codePage().glyph8x16(s.m.charAt(col, row));
      const int attr = s.m.attrAt(col, row);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          const std::uint32_t want = 0xFF000000u | pc::kPcRgb[(glyph[y] & (0x80 >> x)) ? attr & 15 : (attr >> 4) & 7];
          ASSERT_EQ(px[static_cast<std::size_t>(((row - 1) * 16 + y) * pc::kTextPixelWidth + (col - 1) * 8 + x)], want)
              << "cell " << col << "," << row << " pixel " << x << "," << y;
        }
    }
}

TEST(Frames, InACanvasByteOrderTheSamePixels) {
  // The page draws the frames as R, G, B, A bytes: each pixel is the 0xFFRRGGBB one with red and
  // blue swapped, the cursor and every colour of both screens included.
  auto swapped = [](std::uint32_t p) { return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16); };
  Sim s;
  for (int c = 0; c < 16; ++c) {
    s.m.setTextColour(c);
    s.m.setTextBackground(c & 7);
    s.m.write("A\xDB");
  }
  std::vector<std::uint32_t> argb(pc::kTextPixelWidth * pc::kTextPixelHeight), rgba(argb.size());
  pc::textFrame(s.m, argb.data(), true);
  pc::textFrame(s.m, rgba.data(), true, pc::PixelOrder::kRgbaBytes);
  std::transform(argb.begin(), argb.end(), argb.begin(), swapped);
  EXPECT_EQ(argb, rgba);
  ASSERT_GE(s.m.registerDriver(), 0);
  ASSERT_EQ(s.m.initGraph(), 0);
  for (int v = 0; v < 4; ++v) s.m.putPixel(v, 0, v);
  argb.resize(pc::kGfxWidth * pc::kGfxHeight);
  rgba.resize(argb.size());
  pc::graphicsFrame(s.m, argb.data());
  pc::graphicsFrame(s.m, rgba.data(), pc::PixelOrder::kRgbaBytes);
  std::transform(argb.begin(), argb.end(), argb.begin(), swapped);
  EXPECT_EQ(argb, rgba);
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

// ---- Showing a picture in a window ----

TEST(WindowFit, TheLargestWholeMultipleThatFitsWithTheFrame) {
  struct Case {
    int sw, area_w, area_h, frame_w, frame_h, want;
  };
  const Case cases[] = {
      {320, 800, 600, 16, 48, 2},    // 640x480
      {320, 1280, 720, 16, 48, 2},   // 960x720 would fit only without a title bar
      {320, 1280, 720, 0, 0, 3},
      {320, 1920, 1080, 16, 48, 4},  // 1280x960
      {320, 1600, 1200, 16, 48, 4},
      {320, 1280, 1024, 16, 48, 3},  // the width decides
      {320, 640, 480, 16, 48, 1},
      {320, 300, 200, 16, 48, 1},  // never below one whole picture
      {640, 1920, 1080, 16, 48, 2},
      {640, 1280, 720, 16, 48, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::wholeMultipleThatFits(c.sw, c.area_w, c.area_h, c.frame_w, c.frame_h), c.want)
        << c.sw << " in " << c.area_w << "x" << c.area_h;
}

TEST(WindowFit, WhereThePictureGoes) {
  struct Case {
    int sw, ww, wh;
    std::vector<int> want;  // x, y, w, h
  };
  const Case cases[] = {
      {320, 320, 240, {0, 0, 320, 240}},
      {320, 400, 300, {40, 30, 320, 240}},     // between 1x and 2x: one whole picture, centred
      {320, 639, 479, {159, 119, 320, 240}},
      {320, 640, 480, {0, 0, 640, 480}},
      {320, 1000, 700, {33, 0, 933, 700}},     // from 2x on: the largest 4:3 rectangle
      {320, 960, 720, {0, 0, 960, 720}},
      {320, 1920, 1080, {240, 0, 1440, 1080}},
      {320, 800, 1000, {0, 200, 800, 600}},
      {320, 321, 201, {26, 0, 268, 201}},      // smaller than one picture: shrunk, 4:3
      {640, 700, 500, {30, 10, 640, 480}},
      {640, 1920, 1080, {240, 0, 1440, 1080}},
  };
  for (const Case& c : cases) {
    const pc::PictureRect r = pc::pictureRect(c.sw, c.ww, c.wh);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), c.want) << c.sw << " in " << c.ww << "x" << c.wh;
  }
}

// A source picture whose every pixel differs from its four neighbours.
std::vector<std::uint32_t> checkedPicture(int sw, int sh) {
  std::vector<std::uint32_t> src(static_cast<std::size_t>(sw * sh));
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      src[static_cast<std::size_t>(y * sw + x)] =
          0xFF000000u | ((x & 1) ? 0xFF0000u : 0x200000u) | ((y & 1) ? 0x00FF00u : 0x002000u) |
          static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
  return src;
}

TEST(ScalePicture, EverySourceColumnAndRowShowsAtItsPlaceBlackAround) {
  // Each source pixel is drawn unblended at the middle of the window pixels it covers, whatever
  // the window's size from one whole picture on; around the picture the window is black, and a
  // row's pixels past the window's width (its pitch) are left alone.
  const std::pair<int, int> sources[] = {{320, 200}, {640, 400}};
  const std::pair<int, int> windows[] = {{320, 240}, {321, 240}, {400, 300}, {640, 480}, {700, 525},
                                         {1000, 700}, {1280, 960}, {1920, 1080}, {1300, 1200}};
  for (auto [sw, sh] : sources) {
    const auto src = checkedPicture(sw, sh);
    for (auto [ww, wh] : windows) {
      if (ww < sw) continue;
      const int pitch = ww + 3;
      std::vector<std::uint32_t> dst(static_cast<std::size_t>(pitch * wh), 0x12345678u);
      pc::scalePicture(src.data(), sw, sh, dst.data(), ww, wh, pitch);
      const pc::PictureRect r = pc::pictureRect(sw, ww, wh);
      auto at = [&](int x, int y) { return dst[static_cast<std::size_t>(y * pitch + x)]; };
      int wrong = 0;
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
          const int ox = r.x + static_cast<int>((x + 0.5) * r.w / sw);
          const int oy = r.y + static_cast<int>((y + 0.5) * r.h / sh);
          wrong += at(ox, oy) != src[static_cast<std::size_t>(y * sw + x)];
        }
      EXPECT_EQ(wrong, 0) << sw << "x" << sh << " in " << ww << "x" << wh;
      for (int y = 0; y < wh; ++y) {
        const bool inside_y = y >= r.y && y < r.y + r.h;
        for (int x = 0; x < ww; ++x)
          if (!inside_y || x < r.x || x >= r.x + r.w) {
            ASSERT_EQ(at(x, y), 0xFF000000u) << x << "," << y;
          }
        for (int x = ww; x < pitch; ++x) ASSERT_EQ(at(x, y), 0x12345678u);
      }
    }
  }
}

TEST(ScalePicture, StrokesKeepEvenWidthsBetweenWholeMultiples) {
  // One-pixel white columns between black ones: the white each column puts on the screen (its
  // brightness summed across the window pixels from one black neighbour's middle to the other's)
  // is the same for every column within a third of a pixel. Repeating each column the nearest
  // whole number of times gives strokes a whole pixel apart; at a whole multiple every stroke is
  // exactly that many pixels wide.
  const int sw = 320, sh = 200;
  std::vector<std::uint32_t> src(sw * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) src[static_cast<std::size_t>(y * sw + x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  for (int ww : {640, 700, 933, 960, 1000, 1100, 1440}) {
    const int wh = ww * 3 / 4;
    std::vector<std::uint32_t> dst(static_cast<std::size_t>(ww * wh));
    pc::scalePicture(src.data(), sw, sh, dst.data(), ww, wh, ww);
    const pc::PictureRect r = pc::pictureRect(sw, ww, wh);
    const std::uint32_t* row = dst.data() + (r.y + r.h / 2) * ww + r.x;
    double least = 1e9, most = 0;
    for (int x = 1; x + 1 < sw; x += 2) {
      double ink = 0;
      for (int o = 0; o < r.w; ++o) {
        const double t = (o + 0.5) * sw / r.w;
        if (t >= x - 0.5 && t < x + 1.5) ink += (row[o] & 0xFF) / 255.0;
      }
      least = std::min(least, ink), most = std::max(most, ink);
    }
    EXPECT_LT(most - least, 1.0 / 3) << ww << ": strokes " << least << " to " << most << " pixels wide";
    if (r.w % sw == 0) {
      EXPECT_EQ(least, most) << ww;
    }
    EXPECT_NEAR((least + most) / 2, static_cast<double>(r.w) / sw, 0.5) << ww;
  }
}

TEST(ScalePicture, AWindowSmallerThanOnePictureGetsAllOfItShrunk) {
  const auto src = checkedPicture(320, 200);
  std::vector<std::uint32_t> dst(100 * 60, 0);
  pc::scalePicture(src.data(), 320, 200, dst.data(), 100, 60, 100);
  const pc::PictureRect r = pc::pictureRect(320, 100, 60);
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{10, 0, 80, 60}));
  EXPECT_EQ(dst[0], 0xFF000000u);
  EXPECT_NE(dst[30 * 100 + 50], 0xFF000000u);
}

}  // namespace

namespace {

// A host draws the picture of the machine's screen only when it changed since the last present.
TEST(ScreenPicture, ChangedOnlyWhenTheScreenChanged) {
  lgtest::Sim s;
  pc::ScreenPicture picture;
  s.m.setTextMode80x25();
  EXPECT_TRUE(picture.update(s.m, false));  // the first picture
  EXPECT_EQ(picture.width(), pc::kTextPixelWidth);
  EXPECT_FALSE(picture.update(s.m, false));
  s.m.write("A");
  EXPECT_TRUE(picture.update(s.m, false));
  std::vector<std::uint32_t> text(picture.pixels(), picture.pixels() + pc::kTextPixelWidth * pc::kTextPixelHeight);
  std::vector<std::uint32_t> want(text.size());
  pc::textFrame(s.m, want.data(), true);
  EXPECT_EQ(text, want);
  // Something else on show in between, then the screen again.
  picture.forget();
  EXPECT_TRUE(picture.update(s.m, false));
  // The graphics picture is another picture, even where its pixels start alike.
  ASSERT_EQ(s.m.initGraph(), 0);
  EXPECT_TRUE(picture.update(s.m, true));
  EXPECT_EQ(picture.width(), pc::kGfxWidth);
  EXPECT_FALSE(picture.update(s.m, true));
  s.m.putPixel(5, 5, 3);
  EXPECT_TRUE(picture.update(s.m, true));
}

}  // namespace
