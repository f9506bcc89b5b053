// --learn as a user meets it, on the scripted host with a date the test sets and a real store in a
// temporary data folder: the days of one vocabulary (0, 1, 2, 40), nothing due, the picture of the
// progress, each answer stored the moment it is given, the languages exchanged, a damaged store.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "exam/exam.h"
#include "exam/leitner.h"
#include "exam/progress.h"
#include "harness.h"

namespace {

using lgtest::Exit;
namespace key = pc::key;
namespace fs = std::filesystem;

const std::vector<std::string> kThree = {"English", "French", "dog", "chien", "cat", "chat", "house", "maison"};

// One folder for the vocabulary and one for the user's data, kept across the runs of a test.
struct Learner {
  lgtest::TempDir vocs, home;
  Learner() { vocs.write("v.voc", lgtest::vocText(kThree)); }
  std::string voc() const { return (vocs.path / "v.voc").string(); }
};

// One run of LEXIDRIL --learn on a given day.
struct LearnSim : lgtest::Sim {
  const Learner& l;
  std::string file = "v";  // the vocabulary as given on the command line
  exam::StoreOpener opener = exam::openProgressStoreFor;  // the store the run is given
  LearnSim(const Learner& learner, pc::CivilDate today) : l(learner) {
    host.date = today;
    m.dataHome = l.home.path.string();
    m.currentDirectory = l.vocs.path.string();
  }
  LearnSim& at(std::function<void()> f) {
    host.check([f](pc::Machine&) { f(); });
    return *this;
  }
  LearnSim& answer(const std::string& text) {
    host.type(text).enter();
    return *this;
  }
  void run(std::vector<std::string> args = {}) {
    args.push_back("--learn");
    args.push_back(file);
    host.press(key::kTab);
    Sim::run([this](pc::Machine& pcm) { return exam::runLexidrilWith(pcm, opener); }, args, Exit{0});
  }
  // Window 5's lines joined (a message wrapped over several lines read as one).
  std::string w5Joined() const {
    std::string t = w5();
    std::replace(t.begin(), t.end(), '\n', ' ');
    return t;
  }
  std::string w5() const { return text(2, 22, 58, 24); }
  std::string asked(int n) const { return text(2, 6, 38, 5 + n); }
  std::string total() const { return text(61, 22, 77, 22); }
  std::string window3() const { return text(2, 6, 39, 13); }
  std::string window4() const { return text(41, 6, 78, 15); }
};

// A picture row, 38 characters: the label, a bar of n blocks (at most 24) and the count.
std::string bar(const std::string& label, int blocks, int count) {
  std::string line = label;
  line.resize(8, ' ');
  for (int i = 0; i < blocks; ++i) line += "\xE2\x96\x88";  // █
  line += std::string(static_cast<std::size_t>(24 - blocks), ' ');
  std::string n = std::to_string(count);
  return line + std::string(6 - n.size(), ' ') + n + "\n";
}

TEST(Learn, DaysZeroOneTwoAndForty) {
  Learner l;
  {  // Day 0: every pair is new. dog right (box 2), cat at the second try (box 1), house missed (box 1).
    LearnSim s(l, {2026, 12, 30});
    s.at([&] { EXPECT_EQ(s.total(), "Total words:    3\n"); });
    s.answer("chien").answer("x").answer("chat").answer("x").answer("y");
    s.at([&] { EXPECT_EQ(s.text(2, 23, 58, 23), "Missed words again: 1\n"); });
    s.answer("maison");  // the round moves nothing
    s.at([&] {
      EXPECT_EQ(s.window3(), "Words in each box\n\n" + bar("new", 0, 0) + bar("box 1", 24, 2) + bar("box 2", 12, 1) +
                                 bar("box 3", 0, 0) + bar("box 4", 0, 0) + bar("box 5", 0, 0));
      EXPECT_EQ(s.window4(), "Due in the next days\n\n" + bar("today", 0, 0) + bar("12-31", 24, 2) +
                                 bar("01-01", 12, 1) + bar("01-02", 0, 0) + bar("01-03", 0, 0) + bar("01-04", 0, 0) +
                                 bar("01-05", 0, 0) + bar("01-06", 0, 0));
      EXPECT_EQ(s.text(2, 24, 58, 24), "Finished, Press TAB to exit the program\n");
    });
    s.run({"/q"});
  }
  {  // Day 1: cat and house (box 1) are due. cat right (box 2), house missed (box 1 again).
    LearnSim s(l, {2026, 12, 31});
    s.at([&] {
      EXPECT_EQ(s.total(), "Total words:    2\n");
      EXPECT_EQ(s.asked(1), "cat\n");
    });
    s.answer("chat").answer("x").answer("y").answer("x").answer("y").answer("maison");
    s.run({"/q"});
  }
  {  // Day 2: dog (box 2 since day 0) and house (box 1 since day 1), in the file's order.
    LearnSim s(l, {2027, 1, 1});
    s.at([&] { EXPECT_EQ(s.total(), "Total words:    2\n"); });
    s.answer("chien");
    s.at([&] { EXPECT_EQ(s.asked(2), "dog\nhouse\n"); });
    s.answer("maison");
    s.at([&] {
      EXPECT_EQ(s.window3(), "Words in each box\n\n" + bar("new", 0, 0) + bar("box 1", 0, 0) + bar("box 2", 24, 2) +
                                 bar("box 3", 12, 1) + bar("box 4", 0, 0) + bar("box 5", 0, 0));
      EXPECT_EQ(s.window4(), "Due in the next days\n\n" + bar("today", 0, 0) + bar("01-02", 24, 1) +
                                 bar("01-03", 24, 1) + bar("01-04", 0, 0) + bar("01-05", 24, 1) + bar("01-06", 0, 0) +
                                 bar("01-07", 0, 0) + bar("01-08", 0, 0));
    });
    s.run();
  }
  {  // Day 2 again: nothing due; the next pair (cat) is due on day 3.
    LearnSim s(l, {2027, 1, 1});
    s.at([&] {
      EXPECT_EQ(s.total(), "Total words:    0\n");
      EXPECT_EQ(s.w5(), "Nothing due; the next word is due on 2027-01-02\n"
                        "Finished, Press TAB to exit the program\n\n");
      EXPECT_EQ(s.text(2, 8, 39, 8), bar("new", 0, 0));  // the picture is there
    });
    s.run();
    EXPECT_EQ(s.bells(), 0u);
  }
  {  // Day 40: all are due, the longest overdue first: cat (due day 3), house (day 4), dog (day 6).
    LearnSim s(l, {2027, 2, 8});
    s.at([&] { EXPECT_EQ(s.total(), "Total words:    3\n"); });
    s.answer("chat").answer("maison");
    s.at([&] { EXPECT_EQ(s.asked(3), "cat\nhouse\ndog\n"); });
    s.answer("chien");
    s.run();
  }
}

// The first answer is in the store as soon as it is given, before the run goes on.
TEST(Learn, EachAnswerStoredWhenGiven) {
  Learner l;
  LearnSim s(l, {2026, 3, 14});
  s.answer("chien");
  s.at([&] {
    exam::StoreOpening o = exam::openProgressStore(l.home.path.string());
    ASSERT_TRUE(o.store) << o.message;
    std::map<exam::PairKey, exam::leitner::Progress> known;
    std::string why;
    ASSERT_TRUE(o.store->load({{"dog", "chien"}, {"cat", "chat"}, {"house", "maison"}}, known, why)) << why;
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known.begin()->first, exam::PairKey("dog", "chien"));
    EXPECT_EQ(known.begin()->second.box, 2);
  });
  s.host.press(key::kCtrlC);  // Ctrl-C ends the exam at once; what was answered is kept
  s.run();
  LearnSim next(l, {2026, 3, 14});
  next.at([&] {
    EXPECT_EQ(next.total(), "Total words:    2\n");
    EXPECT_EQ(next.asked(1), "cat\n");
  });
  next.host.press(key::kCtrlC);
  next.run();
}

// A pair's progress is one for both directions: answered with the languages exchanged, it is
// not due the next time without.
TEST(Learn, TheLanguagesExchangedShareTheProgress) {
  Learner l;
  LearnSim s(l, {2026, 3, 14});
  s.at([&] { EXPECT_EQ(s.asked(1), "chat\n"); });
  s.answer("cat").answer("dog").answer("house");
  s.run({"/s", "/a", "/q"});
  LearnSim next(l, {2026, 3, 15});
  next.at([&] { EXPECT_EQ(next.w5(), "Nothing due; the next word is due on 2026-03-16\n"
                                     "Finished, Press TAB to exit the program\n\n"); });
  next.run();
}

// The rows a store holds of a vocabulary, read with a store of its own.
std::map<exam::PairKey, exam::leitner::Progress> storedRows(const Learner& l) {
  exam::StoreOpening o = exam::openProgressStore(l.home.path.string());
  std::map<exam::PairKey, exam::leitner::Progress> known;
  std::string why;
  EXPECT_TRUE(o.store && o.store->load({{"dog", "chien"}, {"cat", "chat"}, {"house", "maison"}}, known, why))
      << o.message << why;
  return known;
}

// A file that is no store (a damaged first page), and one damaged past its first page (found
// only when the run reads it): each is set aside untouched, named on the first and the last
// screen, and a new store keeps the run's answers.
TEST(Learn, AnUnreadableStoreIsSetAsideAndANewOneKeepsTheRun) {
  for (const bool pastFirstPage : {false, true}) {
    SCOPED_TRACE(pastFirstPage ? "damaged past its first page" : "no store at all");
    Learner l;
    const std::string file = exam::progressFile(l.home.path.string());
    if (pastFirstPage) {
      LearnSim first(l, {2026, 3, 13});
      first.answer("chien").answer("chat").answer("maison");
      first.run();
      // Everything in the main file, then its second page overwritten with noise.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(4096);
      for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 37 + 11) & 0xFF));
    } else {
      fs::create_directories(l.home.path / "lexidril");
      std::ofstream(file) << std::string(4096, 'x');
    }
    std::ifstream in(file, std::ios::binary);
    const std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LearnSim s(l, {2026, 3, 14});
    s.at([&] {
      EXPECT_EQ(s.w5(), "Unreadable progress store set aside, a new one started:\n" + file + ".unreadable\n"
                        "Translate:\n");
      EXPECT_EQ(s.total(), "Total words:    3\n");
    });
    s.answer("chien").answer("chat").answer("maison");
    s.at([&] {  // the last screen says it again
      EXPECT_NE(s.w5Joined().find("set aside, a new one started: " + file + ".unreadable"), std::string::npos)
          << s.w5();
      EXPECT_EQ(s.text(2, 10, 39, 10), bar("box 2", 24, 3));  // the picture: what the new store holds
    });
    s.run();
    std::ifstream aside(file + ".unreadable", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>()), damaged)
        << "the damaged file is kept as it was";
    EXPECT_EQ(storedRows(l).size(), 3u) << "the run's answers are in the new store";
  }
}

// Progress follows the words, not the file: the vocabulary moved to another folder under another
// name, or opened through a link, keeps its progress; another file holding a known pair does not
// ask it before it is due; a pair written twice in a file is asked once.
TEST(Learn, ProgressFollowsTheWords) {
  Learner l;
  {
    LearnSim s(l, {2026, 3, 14});
    s.answer("chien").answer("chat").answer("maison");
    s.run();
  }
  fs::create_directories(l.vocs.path / "elsewhere");
  fs::rename(l.voc(), l.vocs.path / "elsewhere" / "moved.voc");
  fs::create_symlink(l.vocs.path / "elsewhere" / "moved.voc", l.vocs.path / "link.voc");
  for (const char* file : {"elsewhere/moved", "link"}) {
    SCOPED_TRACE(file);
    LearnSim s(l, {2026, 3, 15});
    s.file = file;
    s.at([&] { EXPECT_EQ(s.w5(), "Nothing due; the next word is due on 2026-03-16\n"
                                 "Finished, Press TAB to exit the program\n\n"); });
    s.run();
  }
  l.vocs.write("other.voc", lgtest::vocText({"English", "French", "bird", "oiseau", "dog", "chien", "bird", "oiseau"}));
  LearnSim s(l, {2026, 3, 15});
  s.file = "other";
  s.at([&] {
    EXPECT_EQ(s.total(), "Total words:    1\n");
    EXPECT_EQ(s.asked(1), "bird\n");
  });
  s.answer("oiseau");
  s.run();
}

// A store given to the run that fails on purpose: its saves fail `failures` times (-1: always)
// with `why`, then succeed; what it holds is in `rows`.
struct FailingStore : exam::ProgressStore {
  std::map<exam::PairKey, exam::leitner::Progress>& rows;
  int& failures;
  std::string why;
  FailingStore(std::map<exam::PairKey, exam::leitner::Progress>& r, int& f, std::string w)
      : rows(r), failures(f), why(std::move(w)) {}
  bool load(const std::vector<exam::PairKey>&, std::map<exam::PairKey, exam::leitner::Progress>& into,
            std::string&) override {
    into = rows;
    return true;
  }
  bool save(const exam::PairKey& pair, const exam::leitner::Progress& p, std::string& whyNot) override {
    if (failures != 0) {
      if (failures > 0) --failures;
      whyNot = why;
      return false;
    }
    rows[pair] = p;
    return true;
  }
};

exam::StoreOpener failing(std::map<exam::PairKey, exam::leitner::Progress>& rows, int& failures,
                          const std::string& why) {
  return [&rows, &failures, why](const std::string&, const std::string&) {
    exam::StoreOpening o;
    o.store = std::make_unique<FailingStore>(rows, failures, why);
    return o;
  };
}

// A save that fails is kept and tried again with each later answer: once the store works again
// (another program let go of it), every answer is stored, and the end says nothing of it.
TEST(Learn, AFailedSaveIsTriedAgainUntilItIsStored) {
  Learner l;
  std::map<exam::PairKey, exam::leitner::Progress> rows;
  int failures = 1;
  LearnSim s(l, {2026, 3, 14});
  s.opener = failing(rows, failures, "database is locked");
  s.answer("chien");
  s.at([&] {
    EXPECT_NE(s.w5Joined().find("Progress not stored yet: database is locked"), std::string::npos) << s.w5();
    EXPECT_TRUE(rows.empty());
  });
  s.answer("chat");
  s.at([&] { EXPECT_EQ(rows.size(), 2u) << "the first answer stored with the second"; });
  s.answer("maison");
  s.at([&] {
    EXPECT_EQ(s.w5Joined().find("not stored"), std::string::npos) << s.w5();
    EXPECT_EQ(s.text(2, 10, 39, 10), bar("box 2", 24, 3));
  });
  s.run();
  EXPECT_EQ(rows.size(), 3u);
}

// A store that never takes an answer (a full disk): the last screen says how many answers were
// not stored and why, whole; the picture shows what the store holds, not what the run did.
TEST(Learn, AnswersNeverStoredAreCountedOnTheLastScreen) {
  Learner l;
  std::map<exam::PairKey, exam::leitner::Progress> rows;
  int failures = -1;
  LearnSim s(l, {2026, 3, 14});
  s.opener = failing(rows, failures, "the disk is full");
  s.answer("chien").answer("chat").answer("maison");
  s.at([&] {
    EXPECT_NE(s.w5Joined().find("Progress of 3 words not stored: the disk is full"), std::string::npos) << s.w5();
    EXPECT_EQ(s.text(2, 8, 39, 9), bar("new", 24, 3) + bar("box 1", 0, 0));
  });
  s.run();
  EXPECT_TRUE(rows.empty());
}

// Without a data folder the exam goes on and asks every pair; the picture says nothing is kept.
TEST(Learn, WithoutAStoreThePictureSaysNothingIsKept) {
  Learner l;
  LearnSim s(l, {2026, 3, 14});
  s.m.dataHome.clear();
  s.at([&] { EXPECT_EQ(s.text(2, 22, 58, 22), "Progress not kept: no home folder\n"); });
  s.answer("chien").answer("chat").answer("maison");
  s.at([&] {
    EXPECT_EQ(s.window3(), "Words in each box\n\nProgress not kept\n\n\n\n\n\n");
    EXPECT_EQ(s.text(41, 8, 78, 8), "Progress not kept\n");
  });
  s.run();
}

// The days of a run: overdue pairs first, then those due today, then new ones; an answer dated
// a year ahead (a clock that was once wrong) counts as today's; an answer given after midnight
// is dated the new day.
TEST(Learn, DueOrderFutureDatesAndMidnight) {
  Learner l;
  std::map<exam::PairKey, exam::leitner::Progress> rows;
  int failures = 0;
  const auto day = [](int y, int m, int d) { return exam::leitner::dayNumber({y, m, d}); };
  rows[{"house", "maison"}] = {1, day(2026, 3, 10)};  // due on the 11th: overdue
  rows[{"cat", "chat"}] = {1, day(2026, 3, 13)};      // due today
  {
    LearnSim s(l, {2026, 3, 14});
    s.opener = failing(rows, failures, "");
    s.answer("maison").answer("chat");
    s.at([&] {
      EXPECT_EQ(s.asked(3), "house\ncat\ndog\n");
      s.host.date = {2026, 3, 15};  // midnight passes before the last answer
    });
    s.answer("chien");
    s.run();
  }
  EXPECT_EQ(rows[exam::PairKey("house", "maison")].answered, day(2026, 3, 14));
  EXPECT_EQ(rows[exam::PairKey("dog", "chien")].answered, day(2026, 3, 15));
  rows[{"dog", "chien"}] = {1, day(2027, 3, 15)};  // a year ahead
  {
    LearnSim s(l, {2026, 3, 15});
    s.opener = failing(rows, failures, "");
    s.at([&] { EXPECT_EQ(s.w5(), "Nothing due; the next word is due on 2026-03-16\n"
                                 "Finished, Press TAB to exit the program\n\n"); });
    s.run();
  }
}

}  // namespace

namespace {

// Past the first 1000 pairs of a file: the pairs after them keep their progress too, and are
// asked when they are due (here, with the first 1000 answered right the day before, they alone).
// The same for another program's file, whose reader gives every pair to --learn.
struct PastTheFirstThousand {
  const char* name;
  std::string (*text)(const std::vector<std::string>&);
};

std::string csvText(const std::vector<std::string>& words) {
  std::string t;
  for (std::size_t i = 2; i + 1 < words.size(); i += 2) t += words[i] + "," + words[i + 1] + "\r\n";
  return t;
}

class LearnPastTheFirstThousand : public testing::TestWithParam<PastTheFirstThousand> {};

TEST_P(LearnPastTheFirstThousand, PairsAreKeptAndAsked) {
  Learner l;
  const std::string file = GetParam().name;
  l.vocs.write(file, GetParam().text(lgtest::numberedPairs(1005)));
  {  // the first 1000 answered right on the 13th (box 2), in one transaction of another program
    ASSERT_TRUE(exam::openProgressStore(l.home.path.string()).store);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(exam::progressFile(l.home.path.string()).c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pairs VALUES (?2, ?3, 2, ?4)", -1, &st, nullptr);
    for (int i = 1; i <= 1000; ++i) {
      const std::string w = "w" + std::to_string(i), t = "t" + std::to_string(i);
      sqlite3_bind_text(st, 2, w.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, t.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 4, exam::leitner::dayNumber({2026, 3, 13}));
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  LearnSim s(l, {2026, 3, 14});
  s.file = file;
  s.at([&] {
    EXPECT_EQ(s.total(), "Total words:    5\n");
    EXPECT_EQ(s.asked(1), "w1001\n");
  });
  s.answer("t1001");
  s.host.press(key::kCtrlC);
  s.at([&] {
    EXPECT_EQ(s.text(2, 8, 39, 8), bar("new", 1, 4));
    EXPECT_EQ(s.text(2, 10, 39, 10), bar("box 2", 24, 1001));
  });
  s.run();
}

INSTANTIATE_TEST_SUITE_P(Files, LearnPastTheFirstThousand,
                         testing::Values(PastTheFirstThousand{"v.voc", [](const std::vector<std::string>& w) { return lgtest::vocText(w); }},
                                         PastTheFirstThousand{"v.csv", csvText}),
                         [](const testing::TestParamInfo<PastTheFirstThousand>& p) { return std::string(p.param.name[2] == 'v' ? "Vocabulary" : "Csv"); });

}  // namespace
