// The text a program leaves, as the window shows it after the program's end: a PC's console of
// 80x25 cells, grey on black, scrolled up at the bottom.
#include <string>
#include <vector>

#include "exam/exam.h"
#include "harness.h"
#include "platform/text/codepage.h"
#include "platform/picture/consoleview.h"
#include "platform/picture/pixels.h"

namespace {

using lgtest::Sim;

std::string row(const pc::ConsoleView& v, int r) {
  std::string s = v.rowText(r);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct ViewCase {
  const char* what;
  std::string written;
  std::vector<std::string> rows;  // rows 1.. as they read, trailing blanks dropped
};

TEST(ConsoleView, PlacesTextAsThePcsConsole) {
  const std::string eighty(80, 'x');
  const ViewCase cases[] = {
      {"lines", "one\ntwo\n", {"one", "two", ""}},
      {"a carriage return writes over the line", "abcdef\rXY", {"XYcdef"}},
      {"a backspace moves left, not past column 1", "ab\b\b\bZ", {"Zb"}},
      {"a tab to the next multiple of 8", "a\tb\t\tc", {"a       b               c"}},
      {"the bell is not drawn", "a\ab", {"ab"}},
      {"a full line moves the cursor on: a line end then leaves a blank line", eighty + "\nz",
       {eighty, "", "z"}},
      {"a long line wraps", eighty + "yz", {eighty, "yz"}},
      {"other control codes are characters", std::string("\x01\x1B", 2), {"\x01\x1B"}},
  };
  for (const ViewCase& c : cases) {
    pc::ConsoleView v;
    v.write(c.written);
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row(v, static_cast<int>(r) + 1), c.rows[r]) << c.what;
  }
}

TEST(ConsoleView, ScrollsUpAtTheBottomAndKnowsWhetherAnythingWasWritten) {
  pc::ConsoleView v;
  EXPECT_TRUE(v.empty());
  for (int i = 1; i <= 30; ++i) v.write("line " + std::to_string(i) + "\n");
  EXPECT_FALSE(v.empty());
  EXPECT_EQ(row(v, 1), "line 7");  // 30 lines and the empty line after them: the last 25 rows
  EXPECT_EQ(row(v, 24), "line 30");
  EXPECT_EQ(row(v, 25), "");
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(row(v, 1), "");
  pc::ConsoleView blank;
  blank.write("\n");
  EXPECT_FALSE(blank.empty()) << "an empty line is text the program wrote";
}

TEST(ConsoleView, DrawsEachCellInTheFontGreyOnBlack) {
  Sim s;
  pc::ConsoleView v;
  v.write("\n\xDB");  // a full block at column 1 of row 2, blanks elsewhere
  std::vector<std::uint32_t> px(pc::kTextPixelWidth * pc::kTextPixelHeight, 1);
  v.render(s.m.codePage(), px.data());
  const std::uint32_t grey = 0xFF000000u | pc::kPcRgb[7], black = 0xFF000000u;
  for (int y = 0; y < pc::kTextPixelHeight; ++y)
    for (int x = 0; x < pc::kTextPixelWidth; ++x) {
      const bool block = x < 8 && y >= 16 && y < 32;
      ASSERT_EQ(px[y * pc::kTextPixelWidth + x], block ? grey : black) << "pixel " << x << "," << y;
    }
}

// LEXIDRIL without a file: the help it hands its host, as the window shows it when it has ended.
TEST(ConsoleView, LexidrilsHelpFillsOneScreen) {
  Sim s;
  s.run(exam::runLexidril, {}, lgtest::Exit{0});
  pc::ConsoleView v;
  v.write(s.host.shownConsole);
  v.write(s.host.shownStdout);
  EXPECT_EQ(row(v, 1), "");
  EXPECT_EQ(row(v, 2).rfind("Vocabulon by ", 0), 0u) << row(v, 2);
  EXPECT_EQ(row(v, 6), "LEXIDRIL VocabularyFile [/a] [/d] [/e] [/q] [/r] [/s]");
  EXPECT_EQ(row(v, 25), "   :  and so on") << "25 rows: the whole help on one screen, nothing scrolled off";
}

}  // namespace
