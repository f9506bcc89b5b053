// The framed text windows and the line editor.
#include "textwin/textwin.h"

#include "exam/exam.h"
#include "harness.h"

namespace {

using namespace textwin;
using lgtest::Exit;
using lgtest::Sim;
namespace key = pc::key;

// The order of the members matters: run is built on s.m and w refers into run, so s must come
// first and w last. Googletest builds a new fixture for each test, so no window keeps lines from
// an earlier one.
struct WinFixture : ::testing::Test {
  Sim s;
  exam::ExamRun run{s.m};
  Windows& w = run.win;
  void write(int n, bool scrolling, const std::string& t) { WRITEWIN(run, w, n, scrolling, t); }
};

// Window 3 is 38 columns wide, so 37 characters fit whole, while 34 + 4 = 38 are cut to 34 and
// "...", again 37. Window 6 is 18 wide: 18 characters become 14 and "...", and its last column
// stays blank.
TEST_F(WinFixture, LinesAreShortenedToOneLessThanTheWidth) {
  write(3, true, std::string(37, 'a'));
  write(3, true, std::string(34, 'b') + "cdef");
  write(6, true, std::string(18, 'x'));
  EXPECT_EQ(s.text(2, 6, 39, 7), std::string(37, 'a') + "\n" + std::string(34, 'b') + "...\n");
  EXPECT_EQ(s.cells(61, 78, 22), std::string(14, 'x') + "... ");
  EXPECT_EQ(w.WINTABLE[3].used, 2);
}

// Window 5 has the three rows 22 to 24. An empty text takes a row as well, so the fourth line
// pushes "one" out at the top and used stays at 3.
TEST_F(WinFixture, ScrollingFillsThenScrollsAndInsertingPushesDown) {
  write(5, true, "one");
  write(5, true, "");
  write(5, true, "three");
  EXPECT_EQ(w.WINTABLE[5].used, 3);
  write(5, true, "four");
  EXPECT_EQ(s.text(2, 22, 8, 24), "\nthree\nfour\n");
  EXPECT_EQ(w.WINTABLE[5].used, 3);

  for (int i = 1; i <= 15; ++i) write(4, true, "line" + std::to_string(i));
  // Without scrolling, the new line goes in at the top and the others move down. Window 4 holds 15
  // lines, so "line15" drops off the bottom.
  write(4, false, "top");
  std::string window4 = "top\n";
  for (int i = 1; i <= 14; ++i) window4 += "line" + std::to_string(i) + "\n";
  EXPECT_EQ(s.text(41, 6, 46, 20), window4);
  EXPECT_EQ(w.WINTABLE[4].used, 15);

  write(1, true, "English");
  write(1, true, "French");
  // The second text replaces the first in row 4. "French" is one letter shorter than "English", so
  // the blank after it shows that the old text was wiped.
  EXPECT_EQ(s.cells(2, 9, 4), "French  ");
}

TEST_F(WinFixture, FrameAndItsCursor) {
  FRAMEWIN(run, w, 3);
  std::string frame = "╔══════════════════════════════════════╗\n";
  for (int i = 0; i < 15; ++i) frame += "║" + std::string(38, ' ') + "║\n";
  frame += "╚══════════════════════════════════════╝\n";
  EXPECT_EQ(s.text(1, 5, 41, 21), frame);  // and nothing beside it
  // The cursor is left in the first cell inside the frame, with the full screen width in force
  // again.
  EXPECT_EQ(s.m.whereX(), 2);
  EXPECT_EQ(s.m.whereY(), 6);
  EXPECT_EQ(s.m.windowWidth(), 80);
}

// A rectangle for window 2, and whether SELECTWIN and FRAMEWIN must accept it.
struct BoundsCase {
  WinRec rect;
  bool selectOk, frameOk;
};

void PrintTo(const BoundsCase& c, std::ostream* os) {
  *os << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

class WindowBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(WindowBounds, SelectTestsTheInteriorAndFrameTheRectangle) {
  const auto& c = GetParam();
  for (bool frame : {false, true}) {
    // Each call gets its own machine, because a refused window ends the program run.
    Sim s;
    exam::ExamRun run(s.m);
    run.win.WINTABLE[2] = c.rect;
    const bool ok = frame ? c.frameOk : c.selectOk;
    s.run([&](pc::Machine&) {
      // Both functions return normally for a window they accept, and only then is status 7
      // reached; a refusal ends with 70.
      frame ? FRAMEWIN(run, run.win, 2) : SELECTWIN(run, run.win, 2);
      return 7;
    }, {}, Exit{ok ? 7 : 70});
    EXPECT_EQ(s.console(), ok ? "" : frame ? "Program error: Window frame 2out of bounds\n"
                                           : "Program error: Window 2 out of bounds\n");
  }
}

// The frame lies on the rectangle's edges and the text inside them. Edges at column 0 or 81 leave
// an interior on the screen but no room for the frame. Edges at 10 and 11 can be drawn but enclose
// no column (11 to 10), so only selecting fails. The whole screen, 1,1 to 80,25, passes both.
INSTANTIATE_TEST_SUITE_P(Table, WindowBounds,
                         ::testing::Values(BoundsCase{{0, 3, 40, 5, 0}, true, false},
                                           BoundsCase{{40, 3, 81, 5, 0}, true, false},
                                           BoundsCase{{10, 3, 11, 5, 0}, false, true},
                                           BoundsCase{{1, 1, 80, 25, 0}, true, true}));

// ---- the line editor ----

struct EditCase {
  // Also used as the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  std::string recall;
  std::vector<int> keys;  // 0x100 + scan for an extended key
  std::string answer;
  // The screen column after the last key; 4 is the first character of the text and 11 the place
  // after a full one.
  int cursorX;
  int beeps;
  bool aborted = false;
};

// One key for each character. Where char is signed, a byte above 127 would turn negative, so the
// table gives 255 as a number instead.
std::vector<int> typed(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }
// Joins key lists from left to right; a is taken by value, so the caller's list is unchanged.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<int> kEnterKey = {key::kEnter};
// The added 0x100 keeps extended keys apart from characters, which end at 255.
std::vector<int> ext(int scan, int times = 1) { return std::vector<int>(times, 0x100 + scan); }

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditor : public ::testing::TestWithParam<EditCase> {};

// Prompt "P> " (text from column 4), lastCol 10: room for 7 characters.
TEST_P(LineEditor, KeysGiveTextCursorAndBeeps) {
  const auto& c = GetParam();
  Sim s;
  exam::ExamRun run(s.m);
  // All keys are queued before the editor starts. The casts to void give both branches of the
  // choice the same type.
  for (int k : c.keys) k >= 0x100 ? (void)s.host.ext(k - 0x100) : (void)s.host.press(k);
  s.m.gotoXY(1, 3);
  // A marker text: after an abort the caller's answer must still hold it.
  std::string answer = "before";
  bool aborted = false;
  EDREADLN(run, "P> ", c.recall, 10, answer, aborted);
  EXPECT_EQ(aborted, c.aborted);
  EXPECT_EQ(answer, c.aborted ? "before" : c.answer);
  EXPECT_EQ(s.m.whereX(), c.cursorX);
  EXPECT_EQ(s.m.whereY(), 3);
  EXPECT_EQ(s.bells(), static_cast<std::size_t>(c.beeps));
  // The editor must have read every key, with none left behind by an early return.
  EXPECT_EQ(s.host.keysLeft(), 0u);
  if (!c.aborted) {
    // The answer is in code page 437 and the screen is read as UTF-8, so it is converted first.
    // For "abc", columns 1 to 6 are compared.
    EXPECT_EQ(s.cells(1, 3 + static_cast<int>(c.answer.size()), 3), "P> " + pc::CodePage::cp437().toUtf8(c.answer, true));
  }
}

// The cursor can be followed from column 4: "abc" ends at 7, two Lefts give 5, and the inserted X
// moves it to 6. In a full text Right stops at column 10, while End reaches 11. A full text
// refuses a key even in overwrite mode, with a beep. Esc clears the line but keeps the typed text
// for Up; a second Esc, on the empty line, drops that too, so Up beeps. Esc as the very first key
// leaves the caller's recall text alone.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditor,
    ::testing::Values(
        EditCase{"Type", "", typed("abc") + kEnterKey, "abc", 7, 0},
        EditCase{"InsertInMiddle", "", typed("abc") + ext(key::kLeft, 2) + typed("X") + kEnterKey, "aXbc", 6, 0},
        EditCase{"Overwrite", "", typed("abc") + ext(key::kHome) + ext(key::kIns) + typed("XY") + kEnterKey, "XYc", 6, 0},
        EditCase{"OverwriteAppends", "", typed("ab") + ext(key::kIns) + typed("c") + kEnterKey, "abc", 7, 0},
        EditCase{"FullBeeps", "", typed("abcdefgh") + kEnterKey, "abcdefg", 11, 1},
        EditCase{"FullBeepsInOverwrite", "", typed("abcdefg") + ext(key::kHome) + ext(key::kIns) + typed("x") + kEnterKey, "abcdefg", 4, 1},
        EditCase{"RightStopsAtLastCol", "", typed("abcdefg") + ext(key::kHome) + ext(key::kRight, 9) + kEnterKey, "abcdefg", 10, 0},
        EditCase{"RightStopsAtEndOfText", "", typed("ab") + ext(key::kRight) + typed("c") + kEnterKey, "abc", 7, 0},
        EditCase{"EndAfterFullText", "", typed("abcdefg") + ext(key::kHome) + ext(key::kEnd) + kEnterKey, "abcdefg", 11, 0},
        EditCase{"BackspaceAtStartSilent", "", typed("ab") + ext(key::kHome) + std::vector<int>{8} + kEnterKey, "ab", 4, 0},
        EditCase{"Backspace", "", typed("abc") + std::vector<int>{8} + kEnterKey, "ab", 6, 0},
        EditCase{"DelAtEndSilent", "", typed("ab") + ext(key::kDel) + kEnterKey, "ab", 6, 0},
        EditCase{"DelUnderCursor", "", typed("ab") + ext(key::kHome) + ext(key::kDel) + kEnterKey, "b", 4, 0},
        EditCase{"UpWithoutRecallBeeps", "", ext(key::kUp) + kEnterKey, "", 4, 1},
        EditCase{"UpCutsLongRecall", "hello world", ext(key::kUp) + kEnterKey, "hello w", 11, 0},
        EditCase{"EscKeepsTypedForUp", "", typed("word") + std::vector<int>{27} + ext(key::kUp) + kEnterKey, "word", 8, 0},
        EditCase{"EscTwiceEmptiesRecall", "rec", typed("word") + std::vector<int>{27, 27} + ext(key::kUp) + kEnterKey, "", 4, 1},
        EditCase{"EscFirstKeepsCallersRecall", "rec", std::vector<int>{27} + ext(key::kUp) + kEnterKey, "rec", 7, 0},
        EditCase{"TabAnd255AndOtherExtendedBeep", "", std::vector<int>{9, 255} + ext(key::kF1) + typed("\x7F") + kEnterKey, "\x7F", 5, 3},
        EditCase{"EnterOnEmptyLine", "x", kEnterKey, "", 4, 0},
        EditCase{"CtrlCKeepsAnswer", "", typed("abc") + std::vector<int>{3}, "", 7, 0, true}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

// A text allowed to be longer than the row (room for 7 characters, 12 allowed) scrolls sideways:
// the row shows the part around the cursor, which stays between column 4 and 10 (11 after the
// end).
struct ScrollCase {
  const char* name;
  std::string recall;
  std::vector<int> keys;  // before Enter
  std::string answer;
  int cursorX;
  std::string row;  // columns 1..10 as shown, trailing blanks dropped
  int beeps;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class LongLine : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(LongLine, ScrollsSidewaysToTheCursor) {
  const auto& c = GetParam();
  Sim s;
  exam::ExamRun run(s.m);
  // Enter is added here for each case, so the tables leave it out.
  for (int k : c.keys + kEnterKey) k >= 0x100 ? (void)s.host.ext(k - 0x100) : (void)s.host.press(k);
  s.m.gotoXY(1, 3);
  std::string answer;
  bool aborted = false;
  // The last argument allows 12 characters; the calls without it stop at the 7 that fit in the
  // row.
  EDREADLN(run, "P> ", c.recall, 10, answer, aborted, 12);
  EXPECT_FALSE(aborted);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(s.m.whereX(), c.cursorX);
  // Column 11 is read too, one past lastCol, so that text spilling over the edge would show.
  std::string row = s.cells(1, 11, 3);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  EXPECT_EQ(row, c.row);
  EXPECT_EQ(s.bells(), static_cast<std::size_t>(c.beeps));
}

// Ten letters leave the cursor after the end, at column 11, with the last seven, "defghij", in
// view. Eight Lefts put it on "c", and the row scrolls back only until that letter stands in
// column 4: "cdefghi". A thirteenth letter beeps. Up cuts its 13 characters to 12, of which the
// last seven, " world!", are shown.
INSTANTIATE_TEST_SUITE_P(
    Table, LongLine,
    ::testing::Values(
        ScrollCase{"FitsAsOnAShortRow", "", typed("abcdefg"), "abcdefg", 11, "P> abcdefg", 0},
        ScrollCase{"TypingPastTheRoom", "", typed("abcdefghij"), "abcdefghij", 11, "P> defghij", 0},
        ScrollCase{"FullAtTheLongestText", "", typed("abcdefghijklm"), "abcdefghijkl", 11, "P> fghijkl", 1},
        ScrollCase{"HomeShowsTheStart", "", typed("abcdefghij") + ext(key::kHome), "abcdefghij", 4, "P> abcdefg", 0},
        ScrollCase{"RightScrollsToTheEnd", "", typed("abcdefghij") + ext(key::kHome) + ext(key::kRight, 12),
                   "abcdefghij", 11, "P> defghij", 0},
        ScrollCase{"LeftScrollsBack", "", typed("abcdefghij") + ext(key::kLeft, 8), "abcdefghij", 4, "P> cdefghi", 0},
        ScrollCase{"InsertAtTheStart", "", typed("abcdefghij") + ext(key::kHome) + typed("X"), "Xabcdefghij", 5,
                   "P> Xabcdef", 0},
        ScrollCase{"BackspaceBringsTheStartBack", "", typed("abcdefghij") + std::vector<int>{8, 8, 8}, "abcdefg", 11,
                   "P> abcdefg", 0},
        ScrollCase{"DelAtTheStartOfALongText", "", typed("abcdefghij") + ext(key::kHome) + ext(key::kDel, 2),
                   "cdefghij", 4, "P> cdefghi", 0},
        ScrollCase{"UpRecallsUpToTheLongest", "hello world!!", ext(key::kUp), "hello world!", 11, "P>  world!", 0},
        ScrollCase{"EscClearsAScrolledLine", "", typed("abcdefghij") + std::vector<int>{27} + typed("x"), "x", 5,
                   "P> x", 0}),
    [](const ::testing::TestParamInfo<ScrollCase>& param) { return std::string(param.param.name); });

TEST(LineEditorShape, TallCursorWhileEditingAndTheEntryShapeAfter) {
  for (int entryStart : {6, 0x26}) {
    Sim s;
    exam::ExamRun run(s.m);
    s.m.setCursorShape(static_cast<std::uint8_t>(entryStart), 7);
    std::vector<std::uint8_t> seen;
    // Called at each wait for a key, so it records the cursor's start line before that key takes
    // effect.
    s.host.onKeyWait = [&](pc::Machine& m) {
      std::uint8_t a, b;
      m.cursorShape(a, b);
      seen.push_back(a);
    };
    s.host.type("a").ext(key::kIns).type("b").ext(key::kIns).enter();
    std::string answer;
    bool aborted;
    EDREADLN(run, "> ", "", 20, answer, aborted);
    // One entry for each of the five keys: 3 while inserting, 6 from the first Ins until the
    // second, then 3 again when Enter is awaited.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{3, 3, 6, 6, 3}));
    std::uint8_t a, b;
    s.m.cursorShape(a, b);
    EXPECT_EQ(a, 6);  // visible even when it was hidden at entry
    EXPECT_EQ(b, 7);
  }
}

TEST(LineEditorEdges, ALoneZeroIsIgnoredAndPromptLimits) {
  Sim s;
  exam::ExamRun run(s.m);
  s.m.pushKey(0);
  s.host.type("x").enter();
  std::string answer;
  bool aborted;
  EDREADLN(run, std::string(9, 'p'), "", 10, answer, aborted);  // lastCol - 1: one character fits
  EXPECT_EQ(answer, "x");
  // The zero is dropped without a beep, unlike a key the editor refuses.
  EXPECT_EQ(s.bells(), 0u);

  Sim t;
  exam::ExamRun run2(t.m);
  t.run([&](pc::Machine&) {
    // Ten characters of prompt would put the text at column 11, past lastCol 10, so the editor
    // stops the program.
    EDREADLN(run2, std::string(10, 'p'), "", 10, answer, aborted);
    return 5;
  }, {}, Exit{70});
  EXPECT_EQ(t.console(), "Out of range error during EDREADLN, Prompt too long\n<BEL>");
}

TEST(EditWin, FourthLineScrollsWindowFive) {
  Sim s;
  exam::ExamRun run(s.m);
  std::string answer;
  bool aborted;
  for (const char* a : {"one", "two", "three", "four"}) {
    // The keys for each answer are queued just before the call that reads them.
    s.host.type(a).enter();
    EDITWIN(run, run.win, 5, "Translate: ", "", answer, aborted);
  }
  // The window's three rows are full after "three"; the fourth prompt scrolls "Translate: one"
  // away and the count stays at 3.
  EXPECT_EQ(run.win.WINTABLE[5].used, 3);
  EXPECT_EQ(s.text(2, 22, 18, 24), "Translate: two\nTranslate: three\nTranslate: four\n");
}

}  // namespace
