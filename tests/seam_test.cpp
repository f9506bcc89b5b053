// What the machine decides for every host: which console text is shown and when, and how the
// program stops when a host reports a close, a hang-up or a failure (the stop goes through the
// machine's halt, so the loudspeaker's final silence is in the tone timeline).
#include "exam/exam.h"
#include "game/game.h"
#include "harness.h"

namespace {

using lgtest::cp;
using lgtest::Exit;
using lgtest::Sim;
using lgtest::TempDir;
namespace key = pc::key;
using Kind = pc::Report::Kind;

// The console rule, one step of a program at a time: `before` is what the host has been handed
// once the steps ran, `after` what it has once the program ended (runProgram).
struct ConsoleCase {
  const char* name;
  std::function<void(pc::Machine&)> steps;
  std::string before, after;
  std::string keys = {};  // the script
};

TEST(ConsoleText, HeldUnderTheScreenShownAfterAnErrorStopSplitAtBells) {
  const ConsoleCase cases[] = {
      {"lines are held, bells in their place, until the end",
       [](pc::Machine& m) { m.write("no file\a\n"), m.writeLn("x"); }, "", "no file<BEL>\nx\n"},
      {"text before the exam screen lies under it; its bells ring at once",
       [](pc::Machine& m) {
         m.writeLn("before\a");
         m.setTextMode80x25();
         m.write("on the screen\a");
         m.screenRestored();
       },
       "<BEL>", "<BEL>"},
      {"an error stop on the exam screen shows what was written on it",
       [](pc::Machine& m) {
         m.writeLn("before");
         m.setTextMode80x25();
         m.write("Out of range\a\n");
         m.halt(0);
       },
       "<BEL>", "<BEL>Out of range\n"},
      {"a key read without a screen puts it up over the text",
       [](pc::Machine& m) {
         m.writeLn("before");
         m.pushKey('k');
         m.readKey();  // taken from the queue: no screen needed
         m.writeLn("still lines");
         m.readKey();
       },
       "", "", "k"},
      {"text before the picture stays above it; on the picture only bells",
       [](pc::Machine& m) {
         m.write("before\a");
         ASSERT_EQ(m.initGraph(), 0);
         m.write("on the picture\a");
         m.restoreCrtMode();
         m.closeGraph();
         m.writeLn("after");
       },
       "before<BEL><BEL>", "before<BEL><BEL>after\n"},
      {"standard output at once, split at its bells",
       [](pc::Machine& m) {
         m.dosStdio();
         m.write("a\a\ab");
       },
       "", ""},
  };
  for (const auto& c : cases) {
    Sim s;
    s.host.type(c.keys);
    s.run(
        [&](pc::Machine& m) {
          c.steps(m);
          EXPECT_EQ(s.host.shownConsole, c.before) << c.name;
          return 0;
        },
        {}, Exit{0});
    EXPECT_EQ(s.host.shownConsole, c.after) << c.name;
  }
  Sim s;
  s.m.dosStdio();
  s.m.write("a\a\ab");
  EXPECT_EQ(s.host.shownStdout, "a<BEL><BEL>b");
}

// A program that sounds a tone, then waits: the host reports instead.
struct StopCase {
  const char* name;
  pc::Report report;
  bool inDelay;  // reported during a delay, else during a wait for a key
  int code;
  std::string console;  // shown at the end
};

TEST(HostReports, StopThroughTheHaltWithTheFinalSilence) {
  const StopCase cases[] = {
      // What the program wrote on its screen goes with the screen: only a failure's own message is
      // left.
      {"close at a key", pc::Report::close(), false, 0, ""},
      {"close in a delay", pc::Report::close(), true, 0, ""},
      {"hang-up at a key: nothing more is shown", pc::Report::hangUp(), false, 1, ""},
      {"hang-up in a delay", pc::Report::hangUp(), true, 1, ""},
      {"failure: its message", pc::Report::failed("no terminal\n"), false, 1, "no terminal\n"},
      {"failure in a delay", pc::Report::failed(), true, 1, ""},
      {"interrupt at a key (Ctrl-C at the terminal's notice)", pc::Report::interrupt(), false, 1, ""},
  };
  for (const auto& c : cases) {
    Sim s;
    s.host.report(c.report);
    s.run(
        [&](pc::Machine& m) {
          m.setTextMode80x25();
          m.writeLn("held");
          m.sound(440);
          if (c.inDelay)
            m.delay(100);
          else
            m.readKey();
          ADD_FAILURE() << c.name << ": the program went on";
          return 7;
        },
        {}, Exit{c.code});
    const auto& t = s.m.tones();
    ASSERT_EQ(t.size(), 2u) << c.name;
    EXPECT_EQ(t[0].freq_hz, 440) << c.name;
    EXPECT_EQ(t[1].freq_hz, 0) << c.name;
    EXPECT_EQ(t[1].t_ms - t[0].t_ms, c.inDelay ? 50 : 0) << c.name;
    EXPECT_EQ(s.host.shownConsole, c.console) << c.name;
  }
}

TEST(HostReports, AKeyWaitingIsTakenBeforeTheWaitThatReports) {
  Sim s;
  s.host.press('a').report(pc::Report::close());
  s.run(
      [](pc::Machine& m) {
        EXPECT_EQ(m.readKey(), 'a');
        m.readKey();
        return 7;
      },
      {}, Exit{0});
}

// The lost-game sound of the first row: two wrong answers.
void loseFirstRow(pc::ScriptedHost& host) { host.type("1").enter().type("1").enter(); }

TEST(GameClosed, EndsAsEscAtTheEndOfGamePromptWithTheFinalSilence) {
  {
    Sim s;
    loseFirstRow(s.host);
    s.host.report(pc::Report::close());  // during the first burst of the lost-game sound
    s.run(game::runGlyphron, {}, Exit{0});
    const auto& t = s.m.tones();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[t.size() - 2].freq_hz, 300);
    EXPECT_EQ(t.back().freq_hz, 0);
    EXPECT_EQ(t.back().t_ms - t[t.size() - 2].t_ms, 40);  // halfway through the 80 ms burst
    EXPECT_FALSE(s.m.graphicsActive());
    EXPECT_EQ(s.m.videoMode(), pc::kModeColourText);
  }
  // After Ctrl-C at the answer, at the end-of-game prompt: the same ending as Esc there.
  Sim esc, closed;
  esc.host.press(key::kCtrlC).press(key::kEsc);
  closed.host.press(key::kCtrlC).report(pc::Report::close());
  esc.run(game::runGlyphron, {}, Exit{0});
  closed.run(game::runGlyphron, {}, Exit{0});
  for (const Sim* s : {&esc, &closed}) {
    EXPECT_FALSE(s->m.graphicsActive());
    EXPECT_EQ(s->m.videoMode(), pc::kModeColourText);
    EXPECT_EQ(s->console(), "");
    EXPECT_TRUE(s->m.tones().empty() || s->m.tones().back().freq_hz == 0);
  }
}

TEST(ExamStopped, ACloseEndsAtOnceAHangUpWithExitCodeOne) {
  // Neither leaves anything of the exam screen behind: its text goes with it.
  for (const auto& [report, code] : {std::pair{pc::Report::close(), 0}, std::pair{pc::Report::hangUp(), 1}}) {
    Sim s;
    TempDir dir;
    dir.write("v.voc", lgtest::vocText({"English", "French", "school", cp("école")}));
    s.m.currentDirectory = dir.path.string();
    s.host.type("ecole").enter().report(report);  // during the wrong-answer sound
    s.run(exam::runLexidril, {"v"}, Exit{code});
    const auto& t = s.m.tones();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].freq_hz, 300);
    EXPECT_EQ(t[1].freq_hz, 0);
    EXPECT_EQ(t[1].t_ms - t[0].t_ms, 100);  // halfway through the first 200 ms tone
    EXPECT_EQ(s.host.shownConsole, "");
  }
}

}  // namespace
