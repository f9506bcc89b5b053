// The exit status of every refusal and error of both programs, with the message and the bell that
// come with it, on the emulated PC: a script can tell each kind of failure from a normal end. (The
// normal ends, help and usage texts and Ctrl-C at an exam or a game among them, give 0: see the
// programs' own tests.)
#include <functional>

#include "exam/exam.h"
#include "game/game.h"
#include "harness.h"
#include "texts.h"
#include "platform/testing/machine_testing.h"
#include "common/buildtexts.h"
#include "common/textutil.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;
using lgtest::TempDir;
namespace fs = std::filesystem;

const std::string kAuthor = std::string(LG_AUTHOR_NAME).substr(0, 10);
const std::string kGlyphronBanner = "\nGLYPHRON by " + kAuthor + ", (Ver. 1.0) 9-Mar-90\n" + LG_ADDRESS_LINE +
                                    "\n" + LG_EMAIL_GAME + "\n";
const std::string kExamBanner = "Vocabulon by " + kAuthor + ", (Ver. 1.0) 14-Mar-90\n" + LG_ADDRESS_LINE + "\n" +
                                LG_EMAIL_EXAM + "\n";
const std::string kAdapterRefusal =
    ".\nThis program uses CGA graphics, and requires a compatible CGA, EGA or VGA\nadapter.\n";

// The folder every case runs in: an empty vocabulary, a folder, a link that loops.
struct Folder {
  TempDir d;
  std::string dir = d.path.string();
  Folder() {
    d.write("empty.voc", "* only a comment\r\nEnglish\r\n");
    d.write("words.voc", lgtest::vocText(lgtest::numberedPairs(2)));
    fs::create_directory(d.path / "sub.d");
    fs::create_symlink("loop.voc", d.path / "loop.voc");
  }
};
const Folder& folder() {
  static const Folder f;
  return f;
}

// One stop: how it is brought about on a fresh machine (a run that must end with the status),
// and what a user sees of it. "%D" in the texts stands for the folder the case runs in.
struct StopCase {
  const char* what;
  std::function<void(Sim&, Exit)> run;
  int status;
  std::string console, out;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

std::string inFolder(std::string text) {
  for (std::size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, folder().dir);
  return text;
}

std::function<void(Sim&, Exit)> lexidril(std::vector<std::string> args, std::int64_t heap = -1) {
  return [args, heap](Sim& s, Exit status) {
    if (heap >= 0) s.m.setHeapFree(heap);
    s.run(exam::runLexidril, args, status);
  };
}
std::function<void(Sim&, Exit)> glyphron(std::vector<std::string> args, std::function<void(Sim&)> setUp = {}) {
  return [args, setUp](Sim& s, Exit status) {
    if (setUp) setUp(s);
    s.run(game::runGlyphron, args, status);
  };
}
// A part of either program that stops it, run as the program runs it.
std::function<void(Sim&, Exit)> part(std::function<void(exam::ExamRun&)> body) {
  return [body](Sim& s, Exit status) {
    exam::ExamRun run(s.m);
    s.run([&](pc::Machine&) {
      body(run);
      return 99;
    }, {}, status);
  };
}

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, MessageBellAndStatus) {
  const StopCase& c = GetParam();
  Sim s;
  s.m.currentDirectory = folder().dir;
  c.run(s, Exit{c.status});
  const std::string console = inFolder(c.console), out = inFolder(c.out);
  EXPECT_EQ(s.console(), console);
  EXPECT_EQ(s.out(), out);
  auto count = [](const std::string& t) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = t.find("<BEL>", at)) != std::string::npos; at += 5) ++n;
    return n;
  };
  EXPECT_EQ(s.bells(), count(console) + count(out));  // each bell shown is a bell rung
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stops,
    ::testing::Values(
        // Usage: 64.
        StopCase{"LEXIDRIL /x", lexidril({"/x"}), 64, "\nInvalid parameter /x\n\n" + lgtest::kLexidrilUsage + "<BEL>", ""},
        StopCase{"LEXIDRIL a b", lexidril({"a", "b"}), 64, "\nInvalid parameter b\n\n" + lgtest::kLexidrilUsage + "<BEL>", ""},
        StopCase{"LEXIDRIL /q /x", lexidril({"/q", "/x", "w"}), 64, "\nInvalid parameter /x\n\n" + lgtest::kLexidrilUsage, ""},
        // An option ("--" and a name) is never a file name; an unknown one is reported as a switch is.
        StopCase{"LEXIDRIL --x", lexidril({"--x"}), 64, "\nInvalid parameter --x\n\n" + lgtest::kLexidrilUsage + "<BEL>", ""},
        StopCase{"LEXIDRIL w --", lexidril({"w", "--"}), 64, "\nInvalid parameter --\n\n" + lgtest::kLexidrilUsage + "<BEL>", ""},
        StopCase{"LEXIDRIL --again --Learn w", lexidril({"--again", "--Learn", "w"}), 64,
                 "\nInvalid parameter --Learn\n\n" + lgtest::kLexidrilUsage + "<BEL>", ""},
        StopCase{"LEXIDRIL /q --x w", lexidril({"/q", "--x", "w"}), 64, "\nInvalid parameter --x\n\n" + lgtest::kLexidrilUsage, ""},
        StopCase{"LEXIDRIL --again a b", lexidril({"--again", "a", "b"}), 64,
                 "\nInvalid parameter b\n\n" + lgtest::kLexidrilUsage + "<BEL>", ""},
        StopCase{"GLYPHRON /x", glyphron({"/x"}), 64, "\nInvalid parameter /x\n<BEL>", ""},
        StopCase{"GLYPHRON /s /x", glyphron({"/s", "/x"}), 64, "\nInvalid parameter /x\n", ""},
        StopCase{"GLYPHRON /d /o", glyphron({"/d", "/o"}), 64, "<BEL>The options /d and /o are incompatible\n", ""},
        StopCase{"GLYPHRON /s /o /d", glyphron({"/s", "/o", "/d"}), 64, "The options /d and /o are incompatible\n",
                 ""},
        // The vocabulary: 65 when it holds no pair, 66 when it cannot be opened.
        StopCase{"(nearly) empty", lexidril({"empty"}), 65, "\n\nFile %D/empty.voc (nearly) empty\n<BEL>", ""},
        StopCase{"not found", lexidril({"Missing"}), 66, "\n\nFILE %D/Missing.voc NOT FOUND\n<BEL>", ""},
        StopCase{"not found, an option before", lexidril({"--again", "Missing"}), 66, "\n\nFILE %D/Missing.voc NOT FOUND\n<BEL>", ""},
        StopCase{"not found, quiet", lexidril({"Missing", "/q"}), 66, "\n\nFILE %D/Missing.voc NOT FOUND\n", ""},
        StopCase{"path not found", lexidril({"nodir/w"}), 66, "\n\nPATH %D/nodir/ NOT FOUND\n<BEL>", ""},
        StopCase{"a directory", lexidril({"sub.d"}), 66, "\n\n%D/sub.d IS A DIRECTORY\n<BEL>", ""},
        StopCase{"a device name", lexidril({"con"}), 66, "\n\nFILE NAME con NOT ACCEPTABLE\n<BEL>", ""},
        StopCase{"a device file", lexidril({"/dev/null"}), 66, "\n\nFILE NAME /dev/null NOT ACCEPTABLE\n<BEL>",
                 ""},
        StopCase{"not available", lexidril({"loop.voc"}), 66,
                 "\n\nFILE %D/loop.voc IS NOT AVAILABLE\nMERIDIAN 5.0 RUN-TIME ERROR NUMBER 40\n<BEL>", ""},
        // No screen for the game: 1.
        StopCase{"no graphics", glyphron({}, [](Sim& s) { s.host.adapter = pc::kNoGraphics; }), 1, "",
                 kGlyphronBanner + "<BEL>\nProgram aborted: The graphics adapter on your computer is NO GRAPHICS" +
                     kAdapterRefusal},
        StopCase{"no graphics, quiet", glyphron({"/s"}, [](Sim& s) { s.host.adapter = pc::kNoGraphics; }), 1, "",
                 kGlyphronBanner + "\nProgram aborted: The graphics adapter on your computer is NO GRAPHICS" +
                     kAdapterRefusal},
        StopCase{"no font for codes 128-255", glyphron({}, [](Sim& s) { s.m.upperFont.reset(); }), 1,
                 "\n\n\n\n\n\n", lgtest::kGraftablNotice},
        StopCase{"driver registration", glyphron({}, [](Sim& s) { pc::MachineTestAccess::setDriverRegistrable(s.m, false); }), 1,
                 "CGA: Invalid device driver file\n", ""},
        StopCase{"graphics start", glyphron({}, [](Sim& s) { s.host.displayOpens = false; }), 1,
                 kGlyphronBanner + "<BEL>\nGraphics init error: Graphics display could not be opened\n", ""},
        // Internal failures and range guards: 70.
        StopCase{"failure report", part([](exam::ExamRun& r) { common::STRCNTFN(r, "a,", ",\xFF"); }), 70,
                 "PROGRAM FAILURE IN MODULE STRCNTFN\nPLEASE DOCUMENT THE DETAILS AND NOTIFY THE AUTHOR, #7\n", ""},
        StopCase{"text out of range", part([](exam::ExamRun& r) { common::STRCNTFN(r, std::string(254, 'x'), ","); }),
                 70, "STRCNTFN out of range<BEL>\n", ""},
        StopCase{"window out of bounds", part([](exam::ExamRun& r) {
                   r.win.WINTABLE[2] = {-1, 3, 40, 5, 0};
                   textwin::SELECTWIN(r, r.win, 2);
                 }), 70, "Program error: Window 2 out of bounds\n", ""},
        StopCase{"window frame out of bounds", part([](exam::ExamRun& r) {
                   r.win.WINTABLE[2] = {0, 3, 40, 5, 0};
                   textwin::FRAMEWIN(r, r.win, 2);
                 }), 70, "Program error: Window frame 2out of bounds\n", ""},
        StopCase{"prompt too long", part([](exam::ExamRun& r) {
                   std::string answer;
                   bool aborted;
                   textwin::EDREADLN(r, std::string(10, 'p'), "", 10, answer, aborted);
                 }), 70, "Out of range error during EDREADLN, Prompt too long\n<BEL>", ""},
        StopCase{"game's cell grid guard", [](Sim& s, Exit status) {
                   game::GameRun g(s.m);
                   s.m.initGraph();
                   game::GWINSEL(g, 5);
                   s.run([&](pc::Machine&) {
                     game::GPUTTEXT(g, 3, 0, "x");
                     return 9;
                   }, {}, status);
                   EXPECT_EQ(lgtest::readText(s.m, 5, 172, 16), "Row out of range");
                 }, 70, "<BEL>", ""},
        // Too little memory at start-up: 71.
        StopCase{"LEXIDRIL's memory guard", lexidril({"words"}, 12194), 71,
                 kExamBanner + "<BEL>\nOUT OF MEMORY\n", ""},
        StopCase{"LEXIDRIL's word store", lexidril({"words"}, 4002 + exam::kReserveNeed), 71,
                 "\n<BEL>OUT OF MEMORY\n", ""},
        StopCase{"GLYPHRON's memory guard", glyphron({"/s"}, [](Sim& s) { s.m.setHeapFree(12194); }), 71,
                 lgtest::kGameBanner + "<BEL>\nOUT OF MEMORY\n", ""}),
    [](const ::testing::TestParamInfo<StopCase>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

}  // namespace
