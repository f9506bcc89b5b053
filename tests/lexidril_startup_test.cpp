// LEXIDRIL's command line: help text, usage, invalid parameters, and which switches act.
#include "exam/exam.h"
#include "harness.h"
#include "texts.h"
#include "common/buildtexts.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;


// Compared whole with the output, so any change to the program's wording, spacing or line breaks
// must be repeated here. The usage part is the same constant the invalid-parameter report uses.
const std::string kHelp =
    std::string("\nVocabulon by ") + std::string(LG_AUTHOR_NAME).substr(0, 10) +
    ", (Ver. 1.0) 14-Mar-90\n" + LG_ADDRESS_LINE + "\n" + LG_EMAIL_EXAM + "\n\n" + lgtest::kLexidrilUsage +
    "LEXIDRIL is an aid for cramming for vocabulary examinations in studying\n"
    "foreign languages. Vocabulary exams are very common at least in the Finnish\n"
    "schools. The basic idea of LEXIDRIL is simple. You first prepare a bilingual\n"
    "vocabulary file with any editor (in doing that you will obviously learn much\n"
    "of the vocabulary). LEXADRIL then asks you one word after another in one of\n"
    "the languages, and you have to give the word in the other language. There are\n"
    "several switches in LEXIDRIL to adjust the manner of conducting the exam. The\n"
    "format of vocabulary file is the following. (See sample.voc)\n"
    "   Title I  (e.g. English)\n"
    "   Title II (e.g. French)\n"
    "   First word in English, e.g.: school\n"
    "   First word in French         école, collège\n"
    "   :  and so on";

TEST(LexidrilHelp, GoesToStandardOutputWithoutAFinalLineEnd) {
  // Help comes up when no file is named: no arguments, switches alone, or ? with or without a
  // switch. A ? beside a file name is an error instead, as the table below shows.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"?"}, {"/a", "/Q"}, {"?", "/d"}}) {
    // A fresh Sim for each argument list, since the output is compared whole.
    Sim s;
    s.run(exam::runLexidril, args, Exit{0});
    EXPECT_EQ(s.out(), kHelp);
    EXPECT_EQ(s.console(), "");
    EXPECT_EQ(s.bells(), 0u);
  }
}

struct BadCase {
  std::vector<std::string> args;
  std::string named;
  // False only when /q stands before the bad parameter: arguments act in order, so /q /x is silent
  // while /x /q still rings.
  bool bell;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case.
void PrintTo(const BadCase& c, std::ostream* os) { *os << "report for " << c.named; }

class LexidrilInvalid : public ::testing::TestWithParam<BadCase> {};

TEST_P(LexidrilInvalid, ReportNamesTheParameterAsTyped) {
  const auto& c = GetParam();
  Sim s;
  s.run(exam::runLexidril, c.args, Exit{64});
  EXPECT_EQ(s.console(), "\nInvalid parameter " + c.named + "\n\n" + lgtest::kLexidrilUsage + (c.bell ? "<BEL>" : ""));
  EXPECT_EQ(s.out(), "");
}

// The first parameter that cannot be accepted is named, and later ones are not reached: a b /x
// names b, the second file name. Switches cannot be joined (/ad) or doubled (/aa), and the
// letter's case is kept in the report.
INSTANTIATE_TEST_SUITE_P(
    Table, LexidrilInvalid,
    ::testing::Values(BadCase{{"/x"}, "/x", true}, 
                      BadCase{{"?", "words"}, "words", true}, BadCase{{"words", "?"}, "?", true},
                      BadCase{{"a", "b", "/x"}, "b", true}, BadCase{{"/ad", "w"}, "/ad", true},
                      BadCase{{"/", "w"}, "/", true}, BadCase{{"/aa", "w"}, "/aa", true},
                      BadCase{{"/q", "/x", "words"}, "/x", false},
                      BadCase{{"/x", "/q", "words"}, "/x", true},
                      BadCase{{"/X", "w"}, "/X", true}));

TEST(LexidrilArgs, PathsWithSlashesAreFileNames) {
  Sim s;
  // Exit 66 rather than 64: the leading slash did not make the path a switch, and the run got as
  // far as looking for the folder.
  s.run(exam::runLexidril, {"/nowhere/words.voc", "/A"}, Exit{66});
  EXPECT_EQ(s.console(), "\n\nPATH /nowhere/ NOT FOUND\n<BEL>");
}

}  // namespace

namespace {

// A file dropped on the window starts the program again on it with the same switches.
TEST(LexidrilArgs, ADroppedFileKeepsTheSwitchesAndReplacesTheFile) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(exam::argumentsWithFile({"/s", "old.voc", "/A"}, "/home/me/new.voc"),
            (Args{"/s", "/A", "/home/me/new.voc"}));
  EXPECT_EQ(exam::argumentsWithFile({}, "new"), (Args{"new"}));
  // A file at the root whose name reads as a switch is still read as the file.
  const Args args = exam::argumentsWithFile({"/d", "old.voc"}, "/x.voc");
  // The added /. leaves the path pointing at the same file but gives it a second slash, so it no
  // longer looks like a switch.
  EXPECT_EQ(args, (Args{"/d", "/./x.voc"}));
  Sim s;
  s.run(exam::runLexidril, args, Exit{66});
  EXPECT_EQ(s.console().find("Invalid parameter"), std::string::npos) << s.console();
}

}  // namespace
