// The text utilities: part counting and extraction with their stops, trims, small letters,
// device names, padding.
#include "common/textutil.h"

#include "exam/exam.h"
#include "harness.h"

namespace {

using namespace common;
using lgtest::Exit;
using lgtest::Sim;

// One text, its separator characters and the parts expected in order; an empty list means the
// count must be 0.
struct PartCase {
  std::string text, seps;
  std::vector<std::string> parts;
};

// Googletest calls this to show a parameter. Only the length is printed because the texts can hold
// byte 255 or run to 253 characters.
void PrintTo(const PartCase& c, std::ostream* os) { *os << "text of " << c.text.size() << " characters"; }

class Parts : public ::testing::TestWithParam<PartCase> {};

TEST_P(Parts, CountAndEachPart) {
  Sim s;
  exam::ExamRun run(s.m);
  const auto& c = GetParam();
  const int n = STRCNTFN(run, c.text, c.seps);
  ASSERT_EQ(n, static_cast<int>(c.parts.size()));
  // Parts are numbered from 1 but the vector starts at 0, hence i - 1.
  for (int i = 1; i <= n; ++i) EXPECT_EQ(SPARTFN(run, c.text, c.seps, i), c.parts[i - 1]) << i;
  // 0 and n + 1 are the nearest numbers outside the parts; for a text without parts, n + 1 is 1,
  // so even the first is refused.
  EXPECT_EQ(SPARTFN(run, c.text, c.seps, 0), "Out of range");
  EXPECT_EQ(SPARTFN(run, c.text, c.seps, n + 1), "Out of range");
}

// Byte 255 ends a text early: "ab", 255, "cd" gives only "ab", and a text starting with it has no
// parts.
const std::string k255(1, '\xFF');

// Runs of separators make no empty parts, so "  87 ,, 91 " has two. A blank splits only where it
// is listed, which is why " college" keeps its own.
INSTANTIATE_TEST_SUITE_P(
    Table, Parts,
    ::testing::Values(PartCase{"", ", ", {}}, PartCase{" , ,", ", ", {}},
                      PartCase{"87,91,57", ", ", {"87", "91", "57"}},
                      PartCase{"  87 ,, 91 ", ", ", {"87", "91"}},
                      PartCase{"school; college,", ",;", {"school", " college"}},
                      PartCase{"a b,c", "", {"a b,c"}},
                      PartCase{"ab" + k255 + "cd", ",", {"ab", "cd"}},
                      PartCase{"a," + k255 + "cd", ",", {"a"}},
                      PartCase{k255 + "ab", ",", {}},
                      PartCase{"a", "," + k255, {"a"}},
                      PartCase{std::string(253, 'x'), ",", {std::string(253, 'x')}}));

TEST(Parts, TooLongTextStopsFromBothFunctions) {
  for (bool fromPart : {false, true}) {
    Sim s;
    exam::ExamRun run(s.m);
    s.run([&](pc::Machine&) {
      if (fromPart)
        SPARTFN(run, std::string(254, 'x'), ",", 1);
      else
        STRCNTFN(run, std::string(255, 'x'), ",");
      // Reached only if the call returns; 99 then differs from the expected status 70.
      return 99;
    }, {}, Exit{70});
    // The report names STRCNTFN even when SPARTFN was called.
    EXPECT_EQ(s.console(), "STRCNTFN out of range<BEL>\n");
  }
}

TEST(Parts, ScanPastTheEndMarkerIsAFailureReport) {
  Sim s;
  exam::ExamRun run(s.m);
  s.run([&](pc::Machine&) { return STRCNTFN(run, "a,", "," + k255); }, {}, Exit{70});
  EXPECT_EQ(s.console(),
            "PROGRAM FAILURE IN MODULE STRCNTFN\n"
            "PLEASE DOCUMENT THE DETAILS AND NOTIFY THE AUTHOR, #7\n");
  // This stop is silent, unlike the one for a text that is too long.
  EXPECT_EQ(s.bells(), 0u);
}

TEST(TextFunctions, TrimsBlanksAndLetters) {
  EXPECT_EQ(LTRIMFN(" \tab "), "ab ");
  EXPECT_EQ(LTRIMFN(std::string(255, ' ')), "");
  EXPECT_EQ(RTRIMFN("ab \r"), "ab");
  EXPECT_EQ(RTRIMFN(" a b "), " a b");
  // The length is passed because the text starts with a NUL, which the trim removes like a blank.
  EXPECT_EQ(LTRIMFN(std::string("\0x", 2)), "x");
  EXPECT_EQ(RTRIMFN("a\xFF"), "a\xFF");  // 255 is no blank
  EXPECT_EQ(NOBLANKFN(" a b\tc "), "abc");
  EXPECT_EQ(NOBLANKFN(""), "");
  // "@" and "[" are the neighbours of A and Z and must stay as they are.
  EXPECT_EQ(LOWERFN("@ABC[^\x8E"), "@abc[^\x8E");
  EXPECT_EQ(LOWERFN("XYZ"), "xyz");  // the end of the range
}

TEST(TextFunctions, DeviceNames) {
  for (const char* yes : {"con", "Clock$", "LPT3", "nul", "aux", "COM4", "PRN"}) EXPECT_TRUE(ISDEVICEFN(yes)) << yes;
  // Only the bare name counts: an extension, a colon, a leading blank or a directory makes it an
  // ordinary name.
  for (const char* no : {"LPT4", "COM5", "CON.VOC", "CON:", " CON", "", "dev/con"}) EXPECT_FALSE(ISDEVICEFN(no)) << no;
}

TEST(TextFunctions, LeftPadding) {
  EXPECT_EQ(LPADFN(5, "42"), "   42");
  EXPECT_EQ(LPADFN(5, "abcdef"), "abcdef");
  EXPECT_EQ(LPADFN(5, "abcde"), "abcde");
  EXPECT_EQ(LPADFN(0, "ab"), "ab");
  EXPECT_EQ(LPADFN(-3, "ab"), "ab");
  // The width is capped: asking for 300 gives 255 characters.
  EXPECT_EQ(LPADFN(300, "ab").size(), 255u);
}

}  // namespace
