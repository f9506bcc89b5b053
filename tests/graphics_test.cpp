// The play screen's window operations, pixel by pixel, and the cell-grid guard.
#include "game/game.h"
#include "harness.h"

namespace {

using lgtest::Exit;
using lgtest::readText;
using lgtest::Sim;

struct Gfx : ::testing::Test {
  Sim s;
  game::GameRun g{s.m};
  void SetUp() override { ASSERT_EQ(s.m.initGraph(), 0); }
  // Rows of pixel digits for a screen region.
  std::string region(int x1, int y1, int x2, int y2) const { return lgtest::pixelRows(s.m, x1, y1, x2, y2); }
};

TEST_F(Gfx, FrameOfWindowOneRunsAlongTheScreenEdges) {
  s.m.setColour(1);
  s.m.setLineThickness(1);
  game::GWINFRAME(g, 1, 3, 3);
  EXPECT_EQ(region(0, 0, 4, 4),
            "33333\n"
            "33333\n"
            "33000\n"
            "33000\n"
            "33000\n");
  EXPECT_EQ(region(315, 195, 319, 199),
            "00033\n"
            "00033\n"
            "00033\n"
            "33333\n"
            "33333\n");
  // Colour, line settings and the current window are as after a plain selection.
  EXPECT_EQ(s.m.colour(), 1);
  EXPECT_EQ(s.m.lineSettings().thickness, 1);
  EXPECT_EQ(s.m.viewport().x1, 3);
  EXPECT_EQ(g.GWINMAXX, 313);
  EXPECT_EQ(g.GWINMAXY, 193);
}

TEST_F(Gfx, PlayScreenFramesTitleAndLabels) {
  game::PLAYSCREEN(g);
  EXPECT_EQ(s.m.bkColour(), static_cast<int>(pc::Colour::kBlue));
  EXPECT_EQ(readText(s.m, 208, 60, 6), "SCORE:");
  EXPECT_EQ(readText(s.m, 208, 40, 6), "  TOP:");
  EXPECT_EQ(readText(s.m, 8, 4, 18), "GLYPHRON (Ver 1.0)");
  // Each framed window has white just outside it and nothing drawn inside; window 6 is not framed.
  for (int w : {3, 4, 5, 7, 8, 9}) {
    const auto& r = game::GWINTAB[w];
    EXPECT_EQ(s.m.pixel(r.x1 - 2, r.y1 + 1), 3) << w;
    EXPECT_EQ(s.m.pixel(r.x1, r.y1 + 1), 0) << w;
  }
  EXPECT_EQ(s.m.pixel(13, 55), 0);
  EXPECT_EQ(lgtest::pixelValues(s.m, 0, 0, 319, 199), "03");  // white on the background only
  lgtest::expectGolden("play_screen.txt", region(0, 0, 319, 199));
}

TEST_F(Gfx, CellGridCursorAndNumbers) {
  game::GWINSEL(g, 5);
  EXPECT_EQ(game::COLXFN(g, 38), 305);
  game::GCURSOR(g, 0, 18);
  EXPECT_EQ(region(147, 171, 156, 178),
            "0000000000\n"
            "0333333330\n"
            "0333333330\n"
            "0333333330\n"
            "0333333330\n"
            "0333333330\n"
            "0333333330\n"
            "0000000000\n");
  game::GPUTTEXT(g, 2, 0, "Hi");
  EXPECT_EQ(readText(s.m, 4, 189, 2), "Hi");
  game::SHOWNUM(g, 7, 0);
  EXPECT_EQ(readText(s.m, 264, 60, 5), "    0");
  game::SHOWNUM(g, 9, 12345);
  EXPECT_EQ(readText(s.m, 264, 40, 5), "12345");
  game::SHOWNUM(g, 9, -7);
  EXPECT_EQ(readText(s.m, 264, 40, 5), "   -7");
}

TEST(GfxGuard, RowAndColumnOutOfRange) {
  struct Case {
    int row, col;
    const char* message;
  };
  for (const Case& c : {Case{3, 0, "Row out of range"}, Case{0, 39, "Column out of range"}}) {
    for (bool quiet : {false, true}) {
      Sim s;
      game::GameRun g(s.m);
      g.SOUNDOFF = quiet;
      s.m.initGraph();
      game::GWINSEL(g, 5);
      s.run([&](pc::Machine&) {
        game::GPUTTEXT(g, c.row, c.col, "x");
        return 9;
      }, {}, Exit{70});
      EXPECT_EQ(readText(s.m, 5, 172, static_cast<int>(std::string(c.message).size())), c.message);
      EXPECT_EQ(s.bells(), quiet ? 0u : 1u);
      EXPECT_TRUE(s.m.graphicsActive());  // the stop leaves graphics up
    }
  }
}

TEST_F(Gfx, BigTextIsDoubleSizeAndSettingsComeBack) {
  game::GWINSEL(g, 4);
  s.m.setColour(2);
  game::SHOWBIG(g, std::string("A\x07\x84", 3));
  EXPECT_EQ(lgtest::shownRow(s.m), std::string("A\x07\x84", 3));  // control codes as glyphs
  EXPECT_EQ(s.m.textSettings().size, 1);
  EXPECT_EQ(s.m.colour(), 2);
  EXPECT_EQ(region(17, 132, 32, 147),  // A, each font pixel 2x2, in the colour set before
            "0000222222000000\n"
            "0000222222000000\n"
            "0022220022220000\n"
            "0022220022220000\n"
            "2222000000222200\n"
            "2222000000222200\n"
            "2222222222222200\n"
            "2222222222222200\n"
            "2222000000222200\n"
            "2222000000222200\n"
            "2222000000222200\n"
            "2222000000222200\n"
            "2222000000222200\n"
            "2222000000222200\n"
            "0000000000000000\n"
            "0000000000000000\n");
}

}  // namespace

namespace {

// Leaving graphics mode silences the loudspeaker: the machine does it, for every host.
TEST(GraphicsMode, LeavingItSilencesTheSpeaker) {
  Sim s;
  ASSERT_EQ(s.m.initGraph(), 0);
  s.m.sound(440);
  s.m.restoreCrtMode();
  ASSERT_FALSE(s.m.tones().empty());
  EXPECT_EQ(s.m.tones().back().freq_hz, 0);
  // Back in text mode, a tone stays a tone.
  s.m.sound(220);
  s.m.restoreCrtMode();
  EXPECT_EQ(s.m.tones().back().freq_hz, 220);
  s.m.noSound();
}

}  // namespace
