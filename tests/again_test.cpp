// The rounds of missed pairs (--again) on the scripted host: what window 5 says, which pairs each
// round asks, the exam's figures left as they were, Ctrl-C in a round.
#include <functional>
#include <string>
#include <vector>

#include "exam/exam.h"
#include "harness.h"

namespace {

using lgtest::Exit;
namespace key = pc::key;

// LEXIDRIL on a vocabulary of a temporary folder; checks read the live exam screen at a wait.
struct AgainSim : lgtest::Sim {
  lgtest::TempDir dir;
  explicit AgainSim(const std::vector<std::string>& lines) {
    dir.write("v.voc", lgtest::vocText(lines));
    m.currentDirectory = dir.path.string();
  }
  AgainSim& at(std::function<void()> f) {
    host.check([f](pc::Machine&) { f(); });
    return *this;
  }
  AgainSim& answer(const std::string& text) {
    host.type(text).enter();
    return *this;
  }
  void run(std::vector<std::string> args, Exit expected = Exit{0}) {
    args.push_back("v");
    Sim::run(exam::runLexidril, args, expected);
  }
  std::string w5() const { return text(2, 22, 58, 24); }
  std::string asked(int n) const { return text(2, 6, 38, 5 + n); }
  std::string translations(int n) const { return text(41, 6, 77, 5 + n); }
  std::string figures() const { return text(61, 22, 77, 24); }
};

const std::vector<std::string> kThree = {"English", "French", "dog", "chien", "cat", "chat", "house", "maison"};

TEST(Again, RoundsUntilEachMissedPairIsRightOnce) {
  AgainSim s(kThree);
  s.answer("x").answer("y").answer("chat").answer("x").answer("y");
  s.at([&] {
    EXPECT_EQ(s.w5(), "Translate: y\n"
                      "Missed words again: 2\n"
                      "Translate:\n");
    EXPECT_EQ(s.asked(4), "dog\ncat\nhouse\ndog\n");
    EXPECT_EQ(s.translations(4), "* chien\nchat\n* maison\n\n");
    EXPECT_EQ(s.figures(), "Total words:    3\n"
                           "Right:     33.3 %\n"
                           "Wrong:     66.7 %\n");
  });
  // dog wrong twice again, house right at the second try: the next round asks dog alone.
  s.answer("x").answer("y").answer("x").answer("maison");
  s.at([&] {
    EXPECT_EQ(s.w5(), "Translate: maison\n"
                      "Missed words again: 1\n"
                      "Translate:\n");
    EXPECT_EQ(s.asked(6), "dog\ncat\nhouse\ndog\nhouse\ndog\n");
    EXPECT_EQ(s.translations(6), "* chien\nchat\n* maison\n* chien\nmaison\n\n");
  });
  s.answer("chien");
  s.at([&] {
    EXPECT_EQ(s.w5(), "Missed words again: 1\n"
                      "Translate: chien\n"
                      "Finished, Press TAB to exit the program\n");
    // The figures are the exam's: the rounds leave them as they were.
    EXPECT_EQ(s.figures(), "Total words:    3\n"
                           "Right:     33.3 %\n"
                           "Wrong:     66.7 %\n");
  });
  s.host.press(key::kTab);
  s.run({"--again"});
  EXPECT_EQ(s.m.tones().size(), 7u * 3u);  // a wrong sound for each wrong answer, in the rounds too
}

TEST(Again, NothingMissedNoRound) {
  AgainSim s(kThree);
  s.answer("chien").answer("x").answer("chat").answer("maison");
  s.at([&] {
    EXPECT_EQ(s.w5(), "Translate: chat\n"
                      "Translate: maison\n"
                      "Finished, Press TAB to exit the program\n");
  });
  s.host.press(key::kTab);
  s.run({"/q", "--again"});
}

TEST(Again, WithoutTheOptionTheMissedPairsAreNotAskedAgain) {
  AgainSim s(kThree);
  s.answer("x").answer("y").answer("chat").answer("maison");
  s.at([&] { EXPECT_EQ(s.text(2, 24, 58, 24), "Finished, Press TAB to exit the program\n"); });
  s.host.press(key::kTab);
  s.run({"/q"});
}

TEST(Again, CtrlCInARoundEndsTheExamAtOnce) {
  AgainSim s(kThree);
  s.answer("x").answer("y").answer("chat").answer("maison");
  s.at([&] { EXPECT_EQ(s.text(2, 23, 58, 23), "Missed words again: 1\n"); });
  s.host.press(key::kCtrlC);
  s.at([&] {
    EXPECT_EQ(s.w5(), "Missed words again: 1\n"
                      "Translate:\n"
                      "Finished, Press TAB to exit the program\n");
    EXPECT_EQ(s.asked(4), "dog\ncat\nhouse\ndog\n");
    EXPECT_EQ(s.translations(4), "* chien\nchat\nmaison\n\n");
  });
  s.host.press(key::kTab);
  s.run({"--again", "/q"});
}

// With the languages exchanged and sorted, a round asks the missed pairs in the order asked.
TEST(Again, RoundsFollowTheOrderOfTheExam) {
  AgainSim s(kThree);
  s.answer("x").answer("y").answer("x").answer("y").answer("x").answer("y");  // chat, chien, maison
  s.at([&] {
    EXPECT_EQ(s.text(2, 23, 58, 23), "Missed words again: 3\n");
    EXPECT_EQ(s.asked(4), "chat\nchien\nmaison\nchat\n");
  });
  s.answer("cat").answer("x").answer("y").answer("house");
  s.at([&] { EXPECT_EQ(s.asked(7), "chat\nchien\nmaison\nchat\nchien\nmaison\nchien\n"); });
  s.answer("dog").host.press(key::kTab);
  s.run({"/s", "/a", "/q", "--again"});
}

}  // namespace
