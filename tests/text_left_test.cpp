// The text a program leaves, as a window shows it after the program's end: the PC's console of
// 80x25 cells, grey on black, written from the top and scrolled up at the bottom, until a key, a
// close or a dropped file.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exam/exam.h"
#include "harness.h"
#include "platform/exitstatus.h"
#include "platform/picture/pixels.h"
#include "platform/testing/scripted_host.h"

namespace {

using lgtest::Sim;

struct LeftCase {
  const char* what;
  std::function<void(pc::Machine&)> program;
  std::vector<std::string> rows;  // rows 1.. as they read, trailing blanks dropped
};

TEST(TextLeft, PlacedAsThePcsConsoleWritesIt) {
  const std::string eighty(80, 'x');
  const LeftCase cases[] = {
      {"lines", [](pc::Machine& m) { m.writeLn("one"), m.writeLn("two"); }, {"one", "two", ""}},
      {"a carriage return writes over the line", [](pc::Machine& m) { m.write("abcdef\rXY"); }, {"XYcdef"}},
      {"a backspace moves left, not past column 1", [](pc::Machine& m) { m.write("ab\b\b\bZ"); }, {"Zb"}},
      {"the bell is not drawn", [](pc::Machine& m) { m.write("a\ab"); }, {"ab"}},
      {"a full line moves the cursor on: a line end then leaves a blank line",
       [&](pc::Machine& m) { m.writeLn(eighty), m.write("z"); }, {eighty, "", "z"}},
      {"a long line wraps", [&](pc::Machine& m) { m.write(eighty + "yz"); }, {eighty, "yz"}},
      {"other control codes are characters", [](pc::Machine& m) { m.write(std::string("\x01\x1B", 2)); },
       {"\x01\x1B"}},
      {"the standard output's text as the host was handed it: at once, the console's when the program ended",
       [](pc::Machine& m) {
         m.writeLn("console");
         m.dosStdio();
         m.writeLn("listed");
       },
       {"listed", "console", ""}},
      {"text under a restored screen is not left",
       [](pc::Machine& m) {
         m.writeLn("before");
         m.setTextMode80x25();
         m.write("on the screen");
         m.screenRestored();
         m.writeLn("after");
       },
       {"after", ""}},
  };
  for (const LeftCase& c : cases) {
    Sim s;
    s.run([&](pc::Machine& m) { return c.program(m), 0; }, {}, lgtest::Exit{0});
    ASSERT_TRUE(s.m.placeTextLeft()) << c.what;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      std::string codes = s.m.rowText(static_cast<int>(r) + 1);
      while (!codes.empty() && codes.back() == ' ') codes.pop_back();
      EXPECT_EQ(codes, c.rows[r]) << c.what << ", row " << r + 1;
    }
  }
}

TEST(TextLeft, ScrollsUpAtTheBottomOnAClearedScreenWithoutACursor) {
  Sim s;
  s.run(
      [](pc::Machine& m) {
        m.setTextColour(pc::Colour::kYellow);
        for (int i = 1; i <= 30; ++i) m.writeLn("line " + std::to_string(i));
        return 0;
      },
      {}, lgtest::Exit{0});
  ASSERT_TRUE(s.m.placeTextLeft());
  EXPECT_EQ(s.row(1), "line 7");  // 30 lines and the empty line after them: the last 25 rows
  EXPECT_EQ(s.row(24), "line 30");
  EXPECT_EQ(s.row(25), "");
  EXPECT_EQ(s.m.attrAt(1, 1), 7) << "grey on black, whatever colour the program left";
  EXPECT_FALSE(s.m.cursorVisible());
}

TEST(TextLeft, NothingToShowWithoutTextOrAfterAClose) {
  Sim quiet;
  quiet.run([](pc::Machine&) { return 0; }, {}, lgtest::Exit{0});
  EXPECT_FALSE(quiet.m.placeTextLeft());
  EXPECT_EQ(quiet.m.showTextLeft(), std::nullopt);

  Sim closed;
  closed.host.report(pc::Report::close());
  closed.run(
      [](pc::Machine& m) {
        m.writeLn("help");
        m.readKey();
        return 3;
      },
      {}, lgtest::Exit{pc::kExitOk});
  EXPECT_EQ(closed.m.showTextLeft(), std::nullopt) << "a closed program leaves nothing on show";
}

// After the end the machine waits on its own screen: a key, a close or a dropped file ends it.
TEST(TextLeft, StaysUntilAKeyACloseOrADroppedFile) {
  struct Case {
    const char* what;
    std::function<void(pc::ScriptedHost&)> after;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"a key", [](pc::ScriptedHost& h) { h.press(' '); }, std::nullopt},
      {"the close button", [](pc::ScriptedHost& h) { h.report(pc::Report::close()); }, std::nullopt},
      {"a file dropped", [](pc::ScriptedHost& h) { h.report(pc::Report::open("words é.voc")); },
       std::string("words é.voc")},
  };
  for (const Case& c : cases) {
    pc::ScriptedHost host;
    pc::Machine m(host);
    bool shown = false;
    host.check([&](pc::Machine& mm) { shown = mm.rowText(1).rfind("help", 0) == 0; });
    c.after(host);
    pc::runProgram(m, [](pc::Machine& pm) {
      pm.writeLn("help");
      return 0;
    });
    EXPECT_EQ(m.showTextLeft(), c.file) << c.what;
    EXPECT_TRUE(shown) << c.what << ": the text is on the screen while the machine waits";
    EXPECT_EQ(host.leftOver(), "") << c.what;
  }
}

// LEXIDRIL without a file: its help, as the window shows it when it has ended.
TEST(TextLeft, LexidrilsHelpFillsOneScreen) {
  Sim s;
  s.run(exam::runLexidril, {}, lgtest::Exit{0});
  ASSERT_TRUE(s.m.placeTextLeft());
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.row(2).rfind("Vocabulon by ", 0), 0u) << s.row(2);
  EXPECT_EQ(s.row(6), "LEXIDRIL VocabularyFile [/a] [/d] [/e] [/q] [/r] [/s]");
  EXPECT_EQ(s.row(25), "   :  and so on") << "25 rows: the whole help on one screen, nothing scrolled off";
  // Drawn in the font, grey on black: the picture is the text frame of these cells, no cursor.
  std::vector<std::uint32_t> px(pc::kTextPixelWidth * pc::kTextPixelHeight);
  pc::textFrame(s.m, px.data(), true);
  const std::uint32_t grey = 0xFF000000u | pc::kPcRgb[7], black = 0xFF000000u | pc::kPcRgb[0];
  for (std::uint32_t p : px) ASSERT_TRUE(p == grey || p == black);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < pc::kTextPixelWidth; ++x)
      ASSERT_EQ(px[y * pc::kTextPixelWidth + x], black) << "row 1 is blank: pixel " << x << "," << y;
}

}  // namespace
