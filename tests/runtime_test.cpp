// Failure and exit handling: the memory guard of both programs, the screen save and restore,
// and the banners.
#include "exam/exam.h"
#include "game/game.h"
#include "harness.h"
#include "platform/testing/machine_testing.h"
#include "common/banner.h"
#include "common/buildtexts.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;

const std::string kAuthor = std::string(LG_AUTHOR_NAME).substr(0, 10);

TEST(MemGuard, ThresholdAndMessagesOfBothPrograms) {
  const std::string examOut = std::string("Vocabulon by ") + kAuthor + ", (Ver. 1.0) 14-Mar-90\n" +
                              LG_ADDRESS_LINE + "\n" + LG_EMAIL_EXAM + "\n<BEL>\nOUT OF MEMORY\n";
  const std::string gameOut = std::string("\nMnemoglyph by ") + kAuthor + ", (Ver. 1.0) 9-Mar-90\n" +
                              LG_ADDRESS_LINE + "\n" + LG_EMAIL_GAME + "\n<BEL>\nOUT OF MEMORY\n";
  {
    Sim s;
    s.m.setHeapFree(12194);
    s.run(exam::runLexidril, {"words"}, Exit{71});
    EXPECT_EQ(s.console(), examOut);
  }
  {
    Sim s;
    s.m.setHeapFree(12194);
    s.run(game::runGlyphron, {"/s"}, Exit{71});  // the guard's bell rings even with /s
    EXPECT_EQ(s.console(), gameOut);
    EXPECT_EQ(s.bells(), 1u);
  }
  {
    Sim s;  // one byte more: the program goes on (to its help text) and took 4 002 bytes
    s.m.setHeapFree(12195);
    s.run(exam::runLexidril, {}, Exit{0});
    EXPECT_EQ(s.m.largestFreeBlock(), 12195 - 4002);
    EXPECT_EQ(s.console(), "");
  }
}

TEST(ScreenSave, ImageAndCursorComeBackFromTheModesSegment) {
  for (int mode : {3, 7}) {
    Sim s;
    pc::MachineTestAccess::setVideoMode(s.m, mode);
    s.m.gotoXY(5, 2);
    s.m.write("user's screen");
    exam::ExamRun run(s.m);
    common::MEMGUARD(run);
    common::SAVESCRN(run, *run.SAVEDSCRN);
    EXPECT_EQ((*run.SAVEDSCRN)[4000], 18);
    EXPECT_EQ((*run.SAVEDSCRN)[4001], 2);
    s.m.clearWindow();
    s.m.gotoXY(70, 20);
    common::RESTSCRN(run, *run.SAVEDSCRN);
    EXPECT_EQ(s.row(2), "    user's screen") << mode;
    EXPECT_EQ(s.m.whereX(), 18);
    EXPECT_EQ(s.m.whereY(), 2);
    // The two cursor bytes land just after the visible page.
    const std::uint8_t* seg = s.m.segment(mode == 7 ? pc::kSegMono : pc::kSegColour);
    EXPECT_EQ(seg[4000], 18);
    EXPECT_EQ(seg[4001], 2);
  }
}

TEST(Banners, TitleLinesLeaveTheCursorAfterTheDate) {
  Sim s;
  exam::ExamRun run(s.m);
  common::TITLELINES(run, "Vocabulon", "1.0", "14-Mar-90");
  EXPECT_EQ(s.row(1), std::string("  Vocabulon, Ver 1.0, free software by ") + kAuthor);
  const std::string second = std::string("  ") + LG_ADDRESS_LINE + ", 14-Mar-90";
  EXPECT_EQ(s.row(2), second);
  EXPECT_EQ(s.m.whereX(), static_cast<int>(second.size()) + 1);
  EXPECT_LE(common::AUTHORFN().size(), 10u);
}

}  // namespace
