// The vocabulary file: name resolution, open errors on a real file system, the line format,
// encodings, limits, and bad input that must neither crash nor hang.
#include <sys/stat.h>
#include <unistd.h>

#include "exam/exam.h"
#include "harness.h"

namespace {

using lgtest::cp;
using lgtest::Sim;
using lgtest::TempDir;
using lgtest::vocText;
namespace fs = std::filesystem;

// Loads a file straight into a word store; the stop (if any) is in *code.
struct Loaded {
  Sim sim;
  exam::ExamRun run{sim.m};
  int n = -1;
  int code = -1;
  explicit Loaded(const std::string& path) {
    code = pc::runProgram(sim.m, [&](pc::Machine&) {
      exam::RESERVEWORDS(run);
      run.store.askable.assign(exam::kStoreEntries, true);
      n = exam::LOADVOC(run, path);
      return 42;
    });
  }
  const std::string& first(int k) const { return run.store.firstWords[k]; }
  const std::string& second(int k) const { return run.store.secondWords[k]; }
};

TEST(VocFormat, CommentsBlanksTrimsAndOddLineCounts) {
  TempDir d;
  auto path = d.write("w.voc", vocText({"* remark", "  English  ", "", "French", "   *also a remark",
                                        "\tdog\t", "", "* between the halves", "chien", "a*b", "x y\tz",
                                        "lonely"}));
  Loaded l(path);
  ASSERT_EQ(l.code, 42);
  EXPECT_EQ(l.n, 2);
  EXPECT_EQ(l.first(0), "English");
  EXPECT_EQ(l.second(0), "French");
  EXPECT_EQ(l.first(1), "dog");
  EXPECT_EQ(l.second(1), "chien");
  EXPECT_EQ(l.first(2), "a*b");
  EXPECT_EQ(l.second(2), "x y\tz");
}

TEST(VocFormat, LineEndsCrLfLfAndCrEachEndOneLine) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    TempDir d;
    Loaded l(d.write("w.voc", vocText(lgtest::numberedPairs(3), eol)));
    EXPECT_EQ(l.n, 3) << eol[0];
    EXPECT_EQ(l.second(3), "t3");
  }
  TempDir d;  // mixed, and a blank line made of CR LF CR LF
  Loaded l(d.write("w.voc", "A\r\nB\n\r\nw\rt\n"));
  EXPECT_EQ(l.n, 1);
  EXPECT_EQ(l.second(1), "t");
}

TEST(VocFormat, LineEndsAcrossTheReadBuffer) {
  // A CR LF split by the end of the first 2048-byte read, and a comment filling the rest.
  TempDir d;
  const std::string text = "A\r\nB\r\n* " + std::string(2048 - 8 - 1, 'x') + "\r\nw\r\nt\r\n";
  ASSERT_EQ(text[2047], '\r');
  ASSERT_EQ(text[2048], '\n');
  Loaded l(d.write("w.voc", text));
  EXPECT_EQ(l.n, 1);
  EXPECT_EQ(l.first(1), "w");
  EXPECT_EQ(l.second(1), "t");
}

TEST(VocFormat, LongLinesAreCutAndTheirPairsNotAskable) {
  TempDir d;
  const std::string w64(64, 'a'), w65 = std::string(64, 'b') + "c", w300(300, 'z');
  Loaded l(d.write("w.voc", vocText({"A", "B", w64, "x", "y", w65, w300 + "Q", "ok"})));
  ASSERT_EQ(l.n, 3);
  EXPECT_EQ(l.first(1), w64);
  EXPECT_TRUE(l.run.store.askable[1]);
  EXPECT_EQ(l.second(2), std::string(64, 'b'));
  EXPECT_FALSE(l.run.store.askable[2]);
  EXPECT_EQ(l.first(3), std::string(64, 'z'));  // only 255 characters of a line are read
  EXPECT_FALSE(l.run.store.askable[3]);
}

TEST(VocFormat, AtMostAThousandPairsAndTheRestIsNotRead) {
  TempDir d;
  auto lines = lgtest::numberedPairs(1003);
  std::string text = vocText(lines) + std::string(1 << 20, 'x');  // a huge last line, never read
  Loaded l(d.write("w.voc", text));
  EXPECT_EQ(l.n, 1000);
  EXPECT_EQ(l.second(1000), "t1000");
  EXPECT_EQ(l.first(1001), "w1001");
  EXPECT_EQ(l.second(1001), "");
}

TEST(VocFormat, EndOfFileMarkNulAnd255) {
  TempDir d;
  static const char kText[] = "A\r\nB\r\nw\0x\r\nt\xFF\r\nu\r\nv\x1A" "more\r\nlost\r\n";
  Loaded l(d.write("w.voc", std::string(kText, sizeof kText - 1)));
  EXPECT_EQ(l.n, 2);
  EXPECT_EQ(l.first(1), std::string("w\0x", 3));
  EXPECT_EQ(l.second(1), "t\xFF");
  EXPECT_EQ(l.second(2), "v");
}

TEST(VocEncoding, Utf8Utf16AndCp437ReadTheSame) {
  TempDir d;
  const std::string utf8 = "English\nFrench\nschool\nécole, collège\nsister\nsœur\nÅke\nÖl\n";
  const std::string decomposed = "English\nFrench\nschool\ne\xCC\x81" "cole\n";
  std::u16string u16 = u"\uFEFFEnglish\r\nFrench\r\nschool\r\nécole\r\n";
  std::string le;
  for (char16_t c : u16) le += static_cast<char>(c & 0xFF), le += static_cast<char>(c >> 8);
  std::string be;
  for (char16_t c : u16) be += static_cast<char>(c >> 8), be += static_cast<char>(c & 0xFF);

  Loaded a(d.write("a.voc", utf8));
  EXPECT_EQ(a.n, 3);
  EXPECT_EQ(a.second(1), cp("école, collège"));
  EXPECT_EQ(a.second(2), "s?ur");  // no CP437 form
  EXPECT_EQ(a.first(3), cp("Åke"));
  Loaded b(d.write("b.voc", "\xEF\xBB\xBF" + decomposed));
  EXPECT_EQ(b.second(1), cp("école"));
  EXPECT_EQ(b.first(0), "English");
  Loaded c(d.write("c.voc", le));
  EXPECT_EQ(c.second(1), cp("école"));
  Loaded e(d.write("e.voc", be));
  EXPECT_EQ(e.second(1), cp("école"));
  Loaded f(d.write("f.voc", "English\r\nFrench\r\nschool\r\n\x82" "cole\r\n"));  // CP437 bytes
  EXPECT_EQ(f.second(1), cp("école"));
  // Valid UTF-8 without any multi-byte character is simply ASCII either way.
  Loaded g(d.write("g.voc", "A\nB\nx\ny\n"));
  EXPECT_EQ(g.second(1), "y");
}

// Runs the whole program on a name and returns its console text.
std::string refusal(const std::string& cwd, const std::string& name, int* code = nullptr) {
  Sim s;
  s.m.currentDirectory = cwd;
  const int rc = s.run(exam::runLexidril, {name});
  if (code) *code = rc;
  EXPECT_EQ(s.m.videoMode(), 3);
  return s.console();
}

TEST(VocOpen, NamesAndTheirErrors) {
  TempDir d;
  const std::string dir = d.path.string();
  d.write("words.voc", "");
  fs::create_directory(d.path / "sub.d");
  fs::create_symlink("loop.voc", d.path / "loop.voc");
  int code = -1;
  EXPECT_EQ(refusal(dir, "words", &code), "\n\nFile " + dir + "/words.voc (nearly) empty\n<BEL>");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(refusal(dir, "Words"), "\n\nFILE " + dir + "/Words.voc NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "words."), "\n\nFILE " + dir + "/words. NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "./x/../words.txt"), "\n\nFILE " + dir + "/words.txt NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "nodir/w"), "\n\nPATH " + dir + "/nodir/ NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "words.voc/w"), "\n\nPATH " + dir + "/words.voc/ NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "x/../sub.d"), "\n\n" + dir + "/sub.d IS A DIRECTORY\n<BEL>");
  EXPECT_EQ(refusal(dir, "loop.voc"), "\n\nFILE " + dir + "/loop.voc IS NOT AVAILABLE\n"
                                      "MERIDIAN 5.0 RUN-TIME ERROR NUMBER 40\n<BEL>");
  for (const char* dev : {"con", "CLOCK$", "/dev/zero", "/dev/null", "../../../../dev/zero"})
    EXPECT_EQ(refusal(dir, dev), std::string("\n\nFILE NAME ") + dev + " NOT ACCEPTABLE\n<BEL>") << dev;
}

TEST(VocOpen, UnreadableFileIsNotAvailable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir d;
  auto p = d.write("secret.voc", "A\nB\nc\nd\n");
  chmod(p.c_str(), 0);
  EXPECT_EQ(refusal(d.path.string(), "secret"),
            "\n\nFILE " + p + " IS NOT AVAILABLE\nMERIDIAN 5.0 RUN-TIME ERROR NUMBER 13\n<BEL>");
}

TEST(VocOpen, NearlyEmptyFiles) {
  TempDir d;
  for (const std::string& text : {std::string(), vocText({"* only a comment"}), vocText({"A"}),
                                   vocText({"A", "B"}), vocText({"A", "B", "w"})}) {
    auto p = d.write("e.voc", text);
    EXPECT_EQ(refusal(d.path.string(), "e"), "\n\nFile " + p + " (nearly) empty\n<BEL>");
  }
  auto p = d.write("q.voc", "");
  Sim s;
  s.m.currentDirectory = d.path.string();
  s.run(exam::runLexidril, {"/q", "q"});
  EXPECT_EQ(s.bells(), 0u);
}

TEST(VocBadInput, HugeLinesAndBinaryGarbageEndWithTheirMessage) {
  TempDir d;
  std::string garbage;
  std::uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) x = x * 1103515245 + 12345, garbage += static_cast<char>(x >> 24);
  for (const std::string& text : {std::string(10 << 20, 'x'), garbage}) {
    auto p = d.write("bad.voc", text);
    Sim s;
    s.m.currentDirectory = d.path.string();
    int rc = -1;
    try {
      rc = s.run(exam::runLexidril, {"bad"});
    } catch (const pc::ScriptExhausted&) {
      rc = 0;  // the garbage happened to hold pairs: the exam screen came up and asked
      EXPECT_EQ(s.m.videoMode(), 3);
    }
    EXPECT_EQ(rc, 0);
  }
}

TEST(ReserveWords, ThresholdAndItsMessage) {
  for (std::int64_t extra : {0, 1}) {
    Sim s;
    s.m.setHeapFree(4002 + exam::kReserveNeed + extra);
    TempDir d;
    s.m.currentDirectory = d.path.string();
    s.run(exam::runLexidril, {"none"});
    if (extra == 0)
      EXPECT_EQ(s.console(), "\n<BEL>OUT OF MEMORY\n");
    else
      EXPECT_EQ(s.console(), "\n\nFILE " + d.path.string() + "/none.voc NOT FOUND\n<BEL>");
  }
}

}  // namespace
