// LEXIDRIL as a user meets it, on the scripted host: the exam screen, answers and their
// windows, colours, sounds and percentages, the orderings, the listing and the finishing prompt.
// Also the pure routines behind it: answer matching and the sort.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "exam/exam.h"
#include "hosts/hostutil.h"
#include "harness.h"
#include "common/textutil.h"

namespace {

using lgtest::cp;
using lgtest::Exit;
using lgtest::Sim;
using lgtest::TempDir;
namespace key = pc::key;

constexpr std::uint8_t kStd = 0x1E, kRed = 0x14, kWhite = 0x1F;

// A vocabulary file in a temporary directory and a machine whose user's screen holds a line of
// text and a cursor, to see that they come back.
struct ExamSim : Sim {
  TempDir dir;
  explicit ExamSim(const std::vector<std::string>& lines) {
    dir.write("v.voc", lgtest::vocText(lines));
    m.currentDirectory = dir.path.string();
    m.gotoXY(1, 24);
    m.write("$ lexidril v");
    m.gotoXY(13, 25);
    onEachWait([this] { std::memcpy(snap.data(), m.segment(pc::kSegColour), snap.size()); });
  }
  // The exam screen as it was at the last wait for a key (after the run, the user's screen is
  // back on the machine).
  std::array<std::uint8_t, 4000> snap{};
  std::string shot(int x1, int x2, int y) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(snap[((y - 1) * 80 + x - 1) * 2]);
    return pc::CodePage::cp437().toUtf8(s, true);
  }
  void onEachWait(std::function<void()> f) {
    auto prev = host.onKeyWait;
    host.onKeyWait = [=](pc::Machine& mm) {
      if (prev) prev(mm);
      f();
    };
  }
  void run(std::vector<std::string> args, Exit expected) {
    args.push_back("v");
    Sim::run(exam::runLexidril, args, expected);
  }
  // A region of the exam screen as it was at the last wait, a line each.
  std::string region(int x1, int y1, int x2, int y2) const {
    return lgtest::textRegion([this](int x, int y) { return snap[((y - 1) * 80 + x - 1) * 2]; }, x1, y1, x2, y2);
  }
  // Rows 3..25 of the exam screen (rows 1 and 2 are the banners).
  std::string examScreen() const { return region(1, 3, 80, 25); }
  // The asked words (window 3) and their translations (window 4), their first n lines.
  std::string asked(int n) const { return region(2, 6, 38, 5 + n); }
  std::string translations(int n) const { return region(41, 6, 77, 5 + n); }
  // Window 5, the answer lines, and window 6, the count and the percentages.
  std::string answers() const { return region(2, 22, 58, 24); }
  std::string figures() const { return region(61, 22, 77, 24); }
  // Window 6 rows 2 and 3, the percentages.
  std::string right() const { return shot(61, 77, 23); }
  std::string wrong() const { return shot(61, 77, 24); }
  std::string total() const { return shot(61, 77, 22); }
  std::string w3(int row) const { return trim(shot(2, 38, 5 + row)); }
  std::string w4(int row) const { return trim(shot(41, 77, 5 + row)); }
  std::string w5(int row) const { return trim(shot(2, 58, 21 + row)); }
  static std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // A check at this point of the key script.
  ExamSim& at(std::function<void()> f) {
    host.check([f](pc::Machine&) { f(); });
    return *this;
  }
};

TEST(ExamScreen, FramesJunctionsTitlesAndColours) {
  ExamSim s({"English", "French", "dog", "chien", "cat", "chat", "house", "maison"});
  std::string shown;
  s.at([&] {
    shown = s.text(1, 3, 80, 25);  // rows 1 and 2: the banners
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.m.attrAt(x, y), kStd) << x << "," << y;
    EXPECT_EQ(s.m.windowLeft(), 2);  // window 5 is current,
    EXPECT_EQ(s.m.windowTop(), 22);
    EXPECT_EQ(s.m.whereX(), 12);  // the cursor after "Translate: "
    std::uint8_t a, b;
    s.m.cursorShape(a, b);
    EXPECT_EQ(a, 3);  // the tall insert cursor
    EXPECT_FALSE(s.m.breakCheck());  // Ctrl-C and Ctrl-Break arrive as key code 3
  });
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run({}, Exit{0});
  lgtest::expectGolden("exam_screen.txt", shown);
}

TEST(Exam, ThreeRightAnswersAndTheNormalEnd) {
  ExamSim s({"English", "French", "dog", "chien", "cat", "chat", "house", "maison"});
  s.host.type("chien").enter();
  s.at([&] {
    EXPECT_EQ(s.figures(), "Total words:    3\n"
                           "Right:     33.3 %\n"
                           "Wrong:      0.0 %\n");
    EXPECT_EQ(s.asked(3), "dog\ncat\n\n");
    EXPECT_EQ(s.translations(3), "chien\n\n\n");
  });
  s.host.type("CHAT").enter().type(" mai-son ").enter();
  s.at([&] {
    EXPECT_EQ(s.figures(), "Total words:    3\n"
                           "Right:    100.0 %\n"
                           "Wrong:      0.0 %\n");
    EXPECT_EQ(s.answers(), "Translate: CHAT\n"
                           "Translate:  mai-son\n"
                           "Finished, Press TAB to exit the program\n");
    lgtest::expectGolden("exam_finished.txt", s.examScreen());
    EXPECT_EQ(s.bells(), 0u);
  });
  s.host.press(key::kEnter).press(key::kEsc).type("a").ext(key::kF1).press(key::kCtrlC).press(key::kTab);
  s.run({}, Exit{0});
  EXPECT_EQ(s.bells(), 6u);  // Enter, Esc, a, F1 (two codes), Ctrl-C at the finishing prompt
  EXPECT_TRUE(s.m.tones().empty());
  // The user's screen and cursor are back.
  EXPECT_EQ(s.row(24), "$ lexidril v");
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.m.whereX(), 13);
  EXPECT_EQ(s.m.whereY(), 25);
  EXPECT_EQ(s.m.attrAt(1, 24), 0x07);
}

TEST(Exam, WrongThenRightAndWrongTwice) {
  ExamSim s({"English", "French", "school", cp("école, collège"), "cat", "chat", "dog", "chien"});
  s.host.type("ecole").enter();
  s.at([&] {
    EXPECT_EQ(s.w5(2), "Wrong, try once more");
    EXPECT_EQ(s.m.attrAt(2, 23), kRed);
    EXPECT_EQ(s.m.attrAt(2, 24), kStd);
    ASSERT_EQ(s.m.tones().size(), 3u);
    const auto& t = s.m.tones();
    EXPECT_EQ(t[0].freq_hz, 300);
    EXPECT_EQ(t[1].freq_hz, 200);
    EXPECT_EQ(t[1].t_ms - t[0].t_ms, 200);
    EXPECT_EQ(t[2].freq_hz, 0);
    EXPECT_EQ(t[2].t_ms - t[1].t_ms, 200);
  });
  s.host.type(cp("Collège")).enter();
  s.at([&] {
    EXPECT_EQ(s.w4(1), "école, collège");
    EXPECT_EQ(s.m.attrAt(41, 6), kStd);
    EXPECT_EQ(s.right(), "Right:     33.3 %");
  });
  s.host.type("chien").enter().type("cat").enter();
  s.at([&] {
    EXPECT_EQ(s.translations(3), "école, collège\n* chat\n\n");
    EXPECT_EQ(s.m.attrAt(41, 7), kWhite);
    EXPECT_EQ(s.m.attrAt(46, 7), kWhite);
    EXPECT_EQ(s.m.attrAt(47, 7), kStd);
    EXPECT_EQ(s.wrong(), "Wrong:     33.3 %");
    EXPECT_EQ(s.m.tones().size(), 9u);  // three two-tone sounds
  });
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run({}, Exit{0});
}

TEST(Exam, QuietAndRecallWithUp) {
  ExamSim s({"English", "French", "house", "maison", "dog", "chien"});
  // A wrong answer, then Up brings it back for correction; the next word recalls it too.
  s.host.type("maisn").enter().ext(key::kUp).ext(key::kLeft).type("o").enter();
  s.at([&] { EXPECT_EQ(s.right(), "Right:     50.0 %"); });
  s.host.ext(key::kUp).press(key::kEnter).type("chien").enter().press(key::kTab);
  s.run({"/q"}, Exit{0});
  EXPECT_TRUE(s.m.tones().empty());
  EXPECT_EQ(s.right(), "Right:    100.0 %");
}

TEST(Exam, SixteenWordsScrollWithTranslationsBesideThem) {
  ExamSim s(lgtest::numberedPairs(16));
  s.host.type("x").enter().type("y").enter();
  s.at([&] { EXPECT_EQ(s.wrong(), "Wrong:      6.3 %"); });
  for (int i = 2; i <= 15; ++i) s.host.type("t" + std::to_string(i)).enter();
  auto lines = [](const char* prefix, int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += prefix + std::to_string(i) + "\n";
    return out;
  };
  s.at([&] {  // the sixteenth word is being asked: the first has scrolled away
    EXPECT_EQ(s.asked(15), lines("w", 2, 16));
    EXPECT_EQ(s.translations(15), lines("t", 2, 15) + "\n");
  });
  s.host.type("t16").enter().press(key::kTab);
  s.run({}, Exit{0});
  EXPECT_EQ(s.asked(15), lines("w", 2, 16));
  EXPECT_EQ(s.translations(15), lines("t", 2, 16));
  EXPECT_EQ(s.right(), "Right:     93.8 %");
}

TEST(Exam, CtrlCAtTheFirstPromptAndUnaskablePairs) {
  ExamSim s({"English", "French", std::string(65, 'x'), "long", "dog", "chien"});
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run({}, Exit{0});
  EXPECT_EQ(s.asked(2), "dog\n\n");
  EXPECT_EQ(s.translations(1), "\n");
  EXPECT_EQ(s.figures(), "Total words:    1\n\n\n");  // no percentages before an answer
  EXPECT_EQ(s.answers(), "Translate:\nFinished, Press TAB to exit the program\n\n");
}

TEST(Exam, SwapSortAndShuffleOrders) {
  const std::vector<std::string> lines = {"Lang1", "Lang2",  "Zebra",  "z",    "apple",       "a",
                                          cp("Äiti"), "ae", cp("Åke"), "ao", cp("Öl"), "oe",
                                          cp("école"), "e"};
  const std::string sorted = "apple\nécole\nZebra\nÅke\nÄiti\nÖl\n";
  for (std::vector<std::string> args : {std::vector<std::string>{"/d", "/a"}, {"/d", "/r", "/a"}, {"/a", "/d", "/R"}}) {
    ExamSim s(lines);
    s.host.press(key::kTab);
    s.run(args, Exit{0});
    EXPECT_EQ(s.asked(6), sorted) << args[0] << args[1];
  }
  ExamSim s(lines);
  s.host.type("Zebra").enter().press(key::kCtrlC).press(key::kTab);
  s.run({"/s"}, Exit{0});
  EXPECT_EQ(s.shot(2, 6, 4), "Lang2");
  EXPECT_EQ(s.w3(1), "z");
  EXPECT_EQ(s.right(), "Right:     16.7 %");
}

TEST(Exam, SortedByTheWordShownAfterTheLanguagesAreExchanged) {
  // Sorted by the French words, which the exchange puts first, whatever the switches' order.
  const std::vector<std::string> lines = {"English", "French", "bee", "abeille", "apple", "pomme",
                                          "cat",     "chat",   "dog", "chien"};
  for (std::vector<std::string> args : {std::vector<std::string>{"/s", "/a"}, {"/A", "/S"}, {"/a", "/r", "/s"}}) {
    ExamSim s(lines);
    s.host.press(key::kTab);
    args.push_back("/d");
    s.run(args, Exit{0});
    EXPECT_EQ(s.shot(2, 7, 4), "French") << args[0] << args[1];
    EXPECT_EQ(s.asked(4), "abeille\nchat\nchien\npomme\n") << args[0] << args[1];
    EXPECT_EQ(s.translations(4), "bee\ncat\ndog\napple\n") << args[0] << args[1];
  }
  // The exam asks the French words in that order and takes the English ones as answers.
  ExamSim s(lines);
  s.host.type("bee").enter().type("cat").enter().press(key::kCtrlC).press(key::kTab);
  s.run({"/a", "/s"}, Exit{0});
  EXPECT_EQ(s.asked(3), "abeille\nchat\nchien\n");
  EXPECT_EQ(s.right(), "Right:     50.0 %");
}

TEST(Exam, RandomOrderFollowsTheTimeOfDayToTheNanosecond) {
  // Runs started a moment apart (here one microsecond) get different orders; the same instant
  // gives the same order.
  auto order = [](std::uint64_t timeOfDay_ns) {
    ExamSim s(lgtest::numberedPairs(12));
    s.host.timeOfDay = timeOfDay_ns;
    s.host.press(key::kTab);
    s.run({"/d", "/r"}, Exit{0});
    std::string words;
    for (int i = 1; i <= 12; ++i) words += s.w3(i) + " ";
    return words;
  };
  const std::uint64_t t = (9 * 3600 + 30 * 60 + 5) * 1000000000ULL + 250000000;
  EXPECT_EQ(order(t), order(t));
  EXPECT_NE(order(t), order(t + 1000));
  // The real hosts' clock counts finer than seconds.
  const std::uint64_t a = pc::nanosecondsSinceMidnight();
  usleep(2000);
  const std::uint64_t b = pc::nanosecondsSinceMidnight();
  EXPECT_NE(a, b);
  EXPECT_LT(a, 86400 * 1000000000ULL);
}

TEST(Exam, ExactMatching) {
  ExamSim s({"English", "French", "school", cp("école, collège"), "a", "b", "c", "d"});
  s.host.type(cp("collège")).enter().type(cp(" collège")).enter();
  s.host.type("B").enter().type(" b").enter();
  s.host.type("d").enter().press(key::kTab);
  s.run({"/e"}, Exit{0});
  EXPECT_EQ(s.translations(3), "école, collège\n* b\nd\n");
  EXPECT_EQ(s.right(), "Right:     66.7 %");
}

// Editing at the answer line, as the whole program reads it: the cursor never goes onto the
// prompt, and overwrite mode replaces the last character and appends after it.
struct EditCase {
  const char* what;
  std::function<void(pc::ScriptedHost&)> keys;  // typed before Enter
  int column;                                    // the cursor's column in window 5 before Enter
  std::string line;                              // the answer line as shown
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class AnswerLine : public ::testing::TestWithParam<EditCase> {};

TEST_P(AnswerLine, EditedAnswer) {
  const auto& c = GetParam();
  ExamSim s({"English", "French", "dog", "chien"});
  c.keys(s.host);
  s.at([&] {
    EXPECT_EQ(s.m.windowTop(), 22);
    EXPECT_EQ(s.m.whereX(), c.column);
  });
  s.host.enter().press(key::kTab);
  s.run({}, Exit{0});
  EXPECT_EQ(s.w5(1), c.line);
  EXPECT_EQ(s.right(), "Right:    100.0 %");
  EXPECT_EQ(s.bells(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerLine,
    ::testing::Values(
        EditCase{"Left on an empty line stays after the prompt",
                 [](pc::ScriptedHost& h) { h.ext(key::kLeft).ext(key::kLeft).type("chien"); }, 17, "Translate: chien"},
        EditCase{"Left after Home stays on the first character",
                 [](pc::ScriptedHost& h) { h.type("hien").ext(key::kHome).ext(key::kLeft).type("c"); }, 13,
                 "Translate: chien"},
        EditCase{"Left back to the start, then typing inserts there",
                 [](pc::ScriptedHost& h) {
                   h.type("ien");
                   for (int i = 0; i < 5; ++i) h.ext(key::kLeft);
                   h.type("ch").ext(key::kEnd);
                 },
                 17, "Translate: chien"},
        EditCase{"overwrite replaces the last character and appends after it",
                 [](pc::ScriptedHost& h) { h.type("chiX").ext(key::kIns).ext(key::kLeft).type("en"); }, 17,
                 "Translate: chien"},
        EditCase{"overwrite on the last character of a line typed in full",
                 [](pc::ScriptedHost& h) { h.type("chieX").ext(key::kLeft).ext(key::kIns).type("n"); }, 17,
                 "Translate: chien"}));

// Translations longer than the answer line's 46 characters, up to the longest a pair may have
// (64): typed in full, the line scrolls, the answer is right; the row shows its last 46
// characters with the cursor after them, or its first 46 after Home.
TEST(Exam, ALongTranslationIsTypedInFullOnAScrollingLine) {
  for (const int length : {47, 60, 64}) {
    std::string word;
    for (int i = 0; static_cast<int>(word.size()) < length; ++i) word += static_cast<char>('a' + i % 26);
    ExamSim s({"English", "French", "long", word});
    s.host.type(word);
    s.at([&] {
      EXPECT_EQ(s.m.whereX(), 58) << length;
      EXPECT_EQ(s.w5(1), "Translate: " + word.substr(word.size() - 46)) << length;
    });
    s.host.ext(key::kHome);
    s.at([&] {
      EXPECT_EQ(s.m.whereX(), 12) << length;
      EXPECT_EQ(s.w5(1), "Translate: " + word.substr(0, 46)) << length;
    });
    s.host.enter().press(key::kTab);
    s.run({"/e"}, Exit{0});
    EXPECT_EQ(s.right(), "Right:    100.0 %") << length;
    EXPECT_EQ(s.bells(), 0u) << length;
    EXPECT_EQ(s.w4(1), word.substr(0, 34) + "...") << length;  // as window 4 shortens it
  }
}

// Keys typed while the program is busy (here during the wrong-answer sound): an answer prompt
// empties the keyboard first, so they are lost; the finishing prompt does not, so a Tab typed
// ahead ends the program.
TEST(Exam, KeysTypedAheadLostAtAnswersKeptAtTheFinishingPrompt) {
  ExamSim s({"English", "French", "dog", "chien", "cat", "chat"});
  std::string ahead;  // typed during the next delay
  s.host.onDelay = [&](pc::Machine& m, std::int64_t) {
    for (unsigned char c : ahead) m.pushKey(c);
    ahead.clear();
  };
  s.at([&] { ahead = "chien\r"; });
  s.host.type("x").enter();
  s.at([&] {  // the second try waits with an empty line
    EXPECT_EQ(s.w5(2), "Wrong, try once more");
    EXPECT_EQ(s.w5(3), "Translate:");
    EXPECT_EQ(s.w3(2), "");
  });
  s.host.type("chien").enter();
  s.at([&] { ahead = "chat\r"; });
  s.host.type("y").enter();
  s.at([&] {
    EXPECT_EQ(s.w3(2), "cat");
    EXPECT_EQ(s.w5(3), "Translate:");
    EXPECT_EQ(s.right(), "Right:     50.0 %");
    ahead = "\t";
  });
  s.host.type("z").enter();  // wrong twice; the Tab typed during its sound ends the program
  s.run({}, Exit{0});        // with no key of the script left to wait for
  EXPECT_EQ(s.m.tones().size(), 9u);  // three wrong answers: z was the second for "cat"
  EXPECT_EQ(s.bells(), 0u);           // no key but Tab reached the finishing prompt
  EXPECT_EQ(s.row(24), "$ lexidril v");  // the user's screen is back
}

struct ListCase {
  int pairs;
  int pauses;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.pairs << " pairs"; }

class Listing : public ::testing::TestWithParam<ListCase> {};

TEST_P(Listing, PausesEveryFourteenPairs) {
  const auto& c = GetParam();
  ExamSim s(lgtest::numberedPairs(c.pairs));
  int prompts = 0;
  s.onEachWait([&] {
    if (s.m.windowTop() == 22 && s.m.whereX() == 23) ++prompts;  // after "To continue, press «═╝"
  });
  for (int i = 0; i < c.pauses; ++i) s.host.type("ignored").enter();
  s.host.press(key::kTab);
  s.run({"/d"}, Exit{0});
  EXPECT_EQ(prompts, c.pauses);
  EXPECT_EQ(s.total(), "Total words:" + common::LPADFN(5, std::to_string(c.pairs)));
  const int last = std::min(c.pairs, 15);
  EXPECT_EQ(s.w3(last), "w" + std::to_string(c.pairs));
  EXPECT_EQ(s.w4(last), "t" + std::to_string(c.pairs));
  EXPECT_EQ(s.right(), std::string(17, ' '));
  EXPECT_EQ(s.w5(c.pauses + 1), "Finished, Press TAB to exit the program");
  if (c.pauses) {
    EXPECT_EQ(s.w5(c.pauses), "To continue, press «═╝ignored");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Listing, ::testing::Values(ListCase{13, 0}, ListCase{14, 1}, ListCase{30, 2}));

TEST(Listing, CtrlCAtTheFirstPauseAndUpBeeps) {
  ExamSim s(lgtest::numberedPairs(30));
  s.host.ext(key::kUp).press(key::kCtrlC).press(key::kTab);
  s.run({"/d", "/q"}, Exit{0});
  EXPECT_EQ(s.bells(), 1u);  // the editor's beep ignores /q
  EXPECT_EQ(s.w3(14), "w14");
  EXPECT_EQ(s.w3(15), "");
}

// ---- pure routines ----

struct MatchCase {
  std::string answer, stored;
  bool exact, right;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << "'" << c.answer << "' for '" << c.stored << "'"; }

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, Table) {
  const auto& c = GetParam();
  Sim s;
  exam::ExamRun run(s.m);
  EXPECT_EQ(exam::MATCHANSWER(run, cp(c.answer), cp(c.stored), c.exact), c.right);
}

const std::string kEcole = "école, collège";
INSTANTIATE_TEST_SUITE_P(
    Table, Matching,
    ::testing::Values(MatchCase{"école", kEcole, false, true}, MatchCase{"ÉCOLE", kEcole, false, true},
                      MatchCase{"collège", kEcole, false, true}, MatchCase{"col lège", kEcole, false, true},
                      MatchCase{"col-lège", kEcole, false, true}, MatchCase{"ecole", kEcole, false, false},
                      MatchCase{"école", kEcole, true, true}, MatchCase{"collège", kEcole, true, false},
                      MatchCase{" collège", kEcole, true, true}, MatchCase{"école ", kEcole, true, false},
                      MatchCase{"ice cream", "ice-cream", false, true}, MatchCase{"ICECREAM", "ice-cream", false, true},
                      MatchCase{"ice cream", "ice-cream", true, false}, MatchCase{"b", "a;;b", false, true},
                      MatchCase{"", ",;", false, false}, MatchCase{"", "a, - ", false, true},
                      MatchCase{"", "a", true, false}, MatchCase{"school.", "school", false, false},
                      MatchCase{"a,b", "a,b", false, false}, MatchCase{"ÄÖÅ", "äöå", false, true},
                      MatchCase{"JAZZ", "jazz", false, true},  // the last letter of A..Z folds too
                      MatchCase{"college", "school\u00A0college", false, true},  // U+00A0 is code 255
                      MatchCase{"college", "school,\u00A0college", false, false}));

TEST(Sorting, KeysAndTheUnstablePartition) {
  EXPECT_EQ(exam::SORTKEYFN(cp("ÉÅÄÖäåöÇÑ")), std::string("e{|}") + "\x84\x86\x94" + "cn");
  EXPECT_EQ(exam::SORTKEYFN("@AZ[az"), "@az[az");
  Sim s;
  exam::ExamRun run(s.m);
  auto& st = run.store;
  auto load = [&](std::vector<std::string> words) {
    st.firstWords.assign(1002, "");
    st.secondWords.assign(1002, "");
    st.askable.assign(1002, true);
    for (std::size_t i = 0; i < words.size(); ++i)
      st.firstWords[i + 1] = cp(words[i]), st.secondWords[i + 1] = std::to_string(i + 1);
    return static_cast<int>(words.size());
  };
  auto order = [&](int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(pc::CodePage::cp437().toUtf8(st.firstWords[i]));
    return out;
  };
  // Equal keys keep no order of their own: the partition leaves them as it meets them.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> orders = {
      {{"house", "Dog", "dog", "House"}, {"dog", "Dog", "house", "House"}},
      {{"b", "B", "b"}, {"b", "B", "b"}},
      {{"doghouse", "dog"}, {"dog", "doghouse"}},  // a word before the longer words it starts
      {{"dog", "doghouse"}, {"dog", "doghouse"}},
      {{"Dogs", "do", "dog", "d"}, {"d", "do", "dog", "Dogs"}},
      {{"Zoo", "yak", "zeta"}, {"yak", "zeta", "Zoo"}},  // Z, the last letter, sorts as z
  };
  int n;
  for (const auto& [words, sorted] : orders) {
    n = load(words);
    exam::SORTPAIRS(run, 1, n);
    EXPECT_EQ(order(n), sorted);
  }
  n = load({"äx", "Öx", "åx", "1", "a!"});
  st.askable[2] = false;
  exam::SORTPAIRS(run, 1, n);
  EXPECT_EQ(order(n), (std::vector<std::string>{"1", "a!", "Öx", "äx", "åx"}));
  EXPECT_FALSE(st.askable[3]);  // the flag moved with "Öx"
  EXPECT_EQ(st.secondWords[3], "2");

  // 1000 pairs already in order, and in reverse: sorted without deep recursion.
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", i);
    many.push_back(buf);
  }
  n = load(many);
  exam::SORTPAIRS(run, 1, n);
  EXPECT_EQ(order(n), many);
  n = load(std::vector<std::string>(many.rbegin(), many.rend()));
  exam::SORTPAIRS(run, 1, n);
  EXPECT_EQ(order(n), many);
}

TEST(Ordering, SwapAndShuffleMovePairsWhole) {
  Sim s;
  exam::ExamRun run(s.m);
  auto& st = run.store;
  st.firstWords.assign(1002, "");
  st.secondWords.assign(1002, "");
  st.spareWords.assign(1002, "");
  st.askable.assign(1002, true);
  for (int i = 0; i <= 50; ++i) st.firstWords[i] = "f" + std::to_string(i), st.secondWords[i] = "s" + std::to_string(i);
  st.askable[7] = false;
  exam::SWAPLANGS(run);
  EXPECT_EQ(st.firstWords[0], "s0");
  EXPECT_EQ(st.secondWords[3], "f3");
  exam::SHUFFLEPAIRS(run, 50);
  EXPECT_EQ(st.firstWords[0], "s0");
  int moved = 0;
  for (int i = 1; i <= 50; ++i) {
    EXPECT_EQ(st.firstWords[i].substr(1), st.secondWords[i].substr(1));
    EXPECT_EQ(st.askable[i], st.secondWords[i] != "f7");
    moved += st.firstWords[i] != "s" + std::to_string(i);
  }
  EXPECT_GT(moved, 25);
}

TEST(Ordering, ShuffleSpreadsEachPairOverEveryPlace) {
  // Where each of 8 pairs lands, over 4000 seeds, against the uniform spread (500 per pair and
  // place): a chi-square over the 8x8 counts, 49 degrees of freedom. The shuffle swaps each place
  // with any place, which leaves a small lean of its own (a pair's chance of a place is up to
  // 27 % off 1/8): its statistic is expected near 49 + 4000 * 0.088 = 402. A shuffle that never
  // draws the last place comes to about 930, one that skips the first or the last swap to about
  // 3400; a truly uniform shuffle would give about 49.
  constexpr int kPairs = 8, kSeeds = 4000;
  Sim s;
  exam::ExamRun run(s.m);
  auto& st = run.store;
  st.firstWords.assign(1002, "");
  st.secondWords.assign(1002, "");
  st.askable.assign(1002, true);
  std::array<std::array<int, kPairs>, kPairs> count{};  // [pair][place]
  for (int seed = 1; seed <= kSeeds; ++seed) {
    for (int i = 1; i <= kPairs; ++i) st.firstWords[i] = std::string(1, static_cast<char>('0' + i));
    s.m.seedRandom(static_cast<std::uint64_t>(seed));
    exam::SHUFFLEPAIRS(run, kPairs);
    for (int place = 1; place <= kPairs; ++place) ++count[st.firstWords[place][0] - '1'][place - 1];
  }
  const double expected = static_cast<double>(kSeeds) / kPairs;
  double chi2 = 0;
  for (const auto& places : count)
    for (int c : places) chi2 += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi2, 600.0);
  EXPECT_GT(chi2, 49.0 / 2);  // not a spread too even to be chance (a rotation by the seed)
  for (int pair = 0; pair < kPairs; ++pair)
    for (int place = 0; place < kPairs; ++place) EXPECT_GT(count[pair][place], 0) << pair << " at " << place;
}

TEST(Percent, OneDecimalHalvesUp) {
  EXPECT_EQ(exam::formatPercent(1, 16), "      6.3");  // 6.25
  EXPECT_EQ(exam::formatPercent(7, 7), "    100.0");
  EXPECT_EQ(exam::formatPercent(0, 9), "      0.0");
  EXPECT_EQ(exam::formatPercent(1, 3), "     33.3");
  // Exact halves whose binary fractions fall short of the half.
  EXPECT_EQ(exam::formatPercent(23, 80), "     28.8");
  EXPECT_EQ(exam::formatPercent(29, 400), "      7.3");
  EXPECT_EQ(exam::formatPercent(41, 80), "     51.3");
  EXPECT_EQ(exam::formatPercent(51, 80), "     63.8");
}

// The percentages as window 6 shows them after known counts: right and wrong out of the words
// asked, one decimal, a half at the second decimal rounding up (also where the binary fraction of
// the exact half falls just short of it), in a field of nine.
struct PercentCase {
  int pairs, right, wrong;  // the first `right` words answered right, the next `wrong` twice wrong
  const char* rightRow;
  const char* wrongRow;
};
void PrintTo(const PercentCase& c, std::ostream* os) {
  *os << c.right << " right and " << c.wrong << " wrong of " << c.pairs;
}

class Percentages : public ::testing::TestWithParam<PercentCase> {};

TEST_P(Percentages, ShownAfterTheCounts) {
  const auto& c = GetParam();
  ExamSim s(lgtest::numberedPairs(c.pairs));
  for (int i = 1; i <= c.right; ++i) s.host.type("t" + std::to_string(i)).enter();
  for (int i = 0; i < c.wrong; ++i) s.host.type("x").enter().type("x").enter();
  if (c.right + c.wrong < c.pairs) s.host.press(key::kCtrlC);  // the counts stay as they are
  s.host.press(key::kTab);
  s.run({"/q"}, Exit{0});
  EXPECT_EQ(s.right(), c.rightRow);
  EXPECT_EQ(s.wrong(), c.wrongRow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Percentages,
    ::testing::Values(PercentCase{3, 1, 0, "Right:     33.3 %", "Wrong:      0.0 %"},
                      PercentCase{3, 2, 1, "Right:     66.7 %", "Wrong:     33.3 %"},
                      PercentCase{6, 1, 0, "Right:     16.7 %", "Wrong:      0.0 %"},
                      PercentCase{16, 0, 1, "Right:      0.0 %", "Wrong:      6.3 %"},     // 6.25
                      PercentCase{16, 3, 0, "Right:     18.8 %", "Wrong:      0.0 %"},     // 18.75
                      PercentCase{32, 1, 0, "Right:      3.1 %", "Wrong:      0.0 %"},     // 3.125
                      PercentCase{40, 1, 1, "Right:      2.5 %", "Wrong:      2.5 %"},
                      PercentCase{80, 23, 0, "Right:     28.8 %", "Wrong:      0.0 %"},    // 28.75
                      PercentCase{80, 41, 0, "Right:     51.3 %", "Wrong:      0.0 %"},    // 51.25
                      PercentCase{80, 0, 51, "Right:      0.0 %", "Wrong:     63.8 %"},    // 63.75
                      PercentCase{400, 29, 0, "Right:      7.3 %", "Wrong:      0.0 %"},   // 7.25
                      PercentCase{7, 7, 0, "Right:    100.0 %", "Wrong:      0.0 %"},
                      PercentCase{9, 0, 9, "Right:      0.0 %", "Wrong:    100.0 %"},
                      PercentCase{999, 1, 0, "Right:      0.1 %", "Wrong:      0.0 %"},   // 0.1001
                      PercentCase{1000, 0, 5, "Right:      0.0 %", "Wrong:      0.5 %"},
                      PercentCase{1000, 999, 0, "Right:     99.9 %", "Wrong:      0.0 %"},
                      PercentCase{1000, 999, 1, "Right:     99.9 %", "Wrong:      0.1 %"}));

}  // namespace
