// The vocabulary file: name resolution, open errors on a real file system and on a disk in
// memory, the line format, encodings, limits, and bad input that must neither crash nor hang.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "exam/exam.h"
#include "harness.h"
#include "platform/dos/memorydisk.h"
#include "platform/exitstatus.h"

namespace {

using lgtest::cp;
using lgtest::Exit;
using lgtest::Sim;
using lgtest::TempDir;
using lgtest::vocText;
namespace fs = std::filesystem;

// A disk in memory whose working directory is kHome: for the runs that need nothing of a real
// file system.
constexpr const char* kHome = "/home/user";
std::shared_ptr<pc::MemoryDisk> memoryDisk() { return std::make_shared<pc::MemoryDisk>(kHome); }

// Loads a file straight into a word store; the stop (if any) is in *code.
struct Loaded {
  Sim sim;
  exam::ExamRun run{sim.m};
  int n = -1;
  int code = -1;
  // The file `path` on the machine's disk, or else on `disk`.
  explicit Loaded(const std::string& path, std::shared_ptr<pc::Disk> disk = nullptr) {
    if (disk) sim.m.setDisk(std::move(disk));
    code = pc::runProgram(sim.m, [&](pc::Machine&) {
      exam::RESERVEWORDS(run);
      run.store.askable.assign(exam::kStoreEntries, true);
      n = exam::LOADVOC(run, path);
      return 42;
    });
  }
  const std::string& first(int k) const { return word(run.store.firstWords, k); }
  const std::string& second(int k) const { return word(run.store.secondWords, k); }
  // Entry k of a word list; a list too short for it (the store never reserved) fails the test.
  static const std::string& word(const std::vector<std::string>& words, int k) {
    static const std::string none;
    if (k < 0 || static_cast<std::size_t>(k) >= words.size()) {
      ADD_FAILURE() << "no entry " << k << " in a word list of " << words.size();
      return none;
    }
    return words[static_cast<std::size_t>(k)];
  }
};

TEST(VocFormat, CommentsBlanksTrimsAndOddLineCounts) {
  auto disk = memoryDisk();
  disk->addFile("w.voc", vocText({"* remark", "  English  ", "", "French", "   *also a remark",
                                        "\tdog\t", "", "* between the halves", "chien", "a*b", "x y\tz",
                                        "lonely"}));
  Loaded l("w.voc", disk);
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
  EXPECT_EQ(a.second(2), "soeur");  // no CP437 form: its plain equivalent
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

TEST(VocEncoding, Utf16WithoutByteOrderMarkAndAFirstDecomposedAccent) {
  TempDir d;
  // Latin letters, and Greek ones whose high bytes are not NUL.
  const std::pair<std::u16string, std::string> texts[] = {
      {u"English\r\nFrench\r\nschool\r\nécole\r\n", cp("école")},
      {u"English\r\nGreek\r\nto the\r\n\u03C3\u03C4\u03B1\r\n", cp("\u03C3\u03C4\u03B1")},
  };
  for (const auto& [u16, word] : texts) {
    std::string le, be;
    for (char16_t c : u16) le += static_cast<char>(c & 0xFF), le += static_cast<char>(c >> 8);
    for (char16_t c : u16) be += static_cast<char>(c >> 8), be += static_cast<char>(c & 0xFF);
    for (const std::string* text : {&le, &be}) {
      Loaded l(d.write("u.voc", *text));
      EXPECT_EQ(l.n, 1);
      EXPECT_EQ(l.first(0), "English");
      EXPECT_EQ(l.second(1), word);
    }
  }
  // UTF-8 without a byte-order mark whose first non-ASCII character is a combining cedilla.
  Loaded c(d.write("c.voc", "English\nFrench\nFrench\nfranc\xCC\xA7" "ais\nboy\ngar\xC3\xA7on\n"));
  EXPECT_EQ(c.second(1), cp("français"));
  EXPECT_EQ(c.second(2), cp("garçon"));
}

TEST(VocEncoding, AnAccentRightAfterTheFirstRead) {
  // The file's first byte above 127 is a combining accent that starts the second 2048-byte read:
  // it still goes onto the letter at the end of the first.
  auto disk = memoryDisk();
  const std::string text = "A\nB\n* " + std::string(2038, 'x') + "\nw\ne" "\xCC\x81" "cole\n";
  ASSERT_EQ(text.substr(2047, 3), "e\xCC\x81");
  disk->addFile("w.voc", text);
  Loaded l("w.voc", disk);
  EXPECT_EQ(l.first(1), "w");
  EXPECT_EQ(l.second(1), cp("école"));
}

// Runs the whole program on a name (as the system passes it), which it refuses with the exit
// status expected, and returns its console text. The name is looked up on the machine's disk, or
// else on `disk`.
std::string refusal(const std::string& cwd, const std::string& name, Exit expected,
                    std::shared_ptr<pc::Disk> disk = nullptr) {
  Sim s;
  if (disk) s.m.setDisk(std::move(disk));
  s.m.currentDirectory = cwd;
  s.run([&](pc::Machine& m) {
    m.setCommandLine({name});
    return exam::runLexidril(m);
  }, {}, expected);
  EXPECT_EQ(s.m.videoMode(), 3);
  return s.console();
}

TEST(VocOpen, NamesAndTheirErrors) {
  TempDir d;
  const std::string dir = d.path.string();
  d.write("words.voc", "");
  fs::create_directory(d.path / "sub.d");
  fs::create_directory(d.path / "x");
  fs::create_symlink("loop.voc", d.path / "loop.voc");
  EXPECT_EQ(refusal(dir, "words", Exit{pc::kExitDataError}), "\n\nFile " + dir + "/words.voc (nearly) empty\n<BEL>");
  EXPECT_EQ(refusal(dir, "Words", Exit{pc::kExitNoInput}), "\n\nFILE " + dir + "/Words.voc NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "words.", Exit{pc::kExitNoInput}), "\n\nFILE " + dir + "/words. NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "./x/../words.txt", Exit{pc::kExitNoInput}), "\n\nFILE " + dir + "/words.txt NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "nodir/w", Exit{pc::kExitNoInput}), "\n\nPATH " + dir + "/nodir/ NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "words.voc/w", Exit{pc::kExitNoInput}), "\n\nPATH " + dir + "/words.voc/ NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "x/../sub.d", Exit{pc::kExitNoInput}), "\n\n" + dir + "/sub.d IS A DIRECTORY\n<BEL>");
  EXPECT_EQ(refusal(dir, "gone/../words", Exit{pc::kExitNoInput}), "\n\nPATH " + dir + "/gone/../ NOT FOUND\n<BEL>");
  EXPECT_EQ(refusal(dir, "loop.voc", Exit{pc::kExitNoInput}), "\n\nFILE " + dir + "/loop.voc IS NOT AVAILABLE\n"
                                      "MERIDIAN 5.0 RUN-TIME ERROR NUMBER 40\n<BEL>");
  for (const char* dev : {"con", "CLOCK$", "/dev/zero", "/dev/null", "../../../../dev/zero"})
    EXPECT_EQ(refusal(dir, dev, Exit{pc::kExitNoInput}), std::string("\n\nFILE NAME ") + dev + " NOT ACCEPTABLE\n<BEL>") << dev;
}

// The same names and their messages on a disk in memory, from its working directory and from
// another.
TEST(VocOpen, NamesOnADiskInMemory) {
  auto disk = memoryDisk();
  ASSERT_TRUE(disk->addFile("words.voc", ""));
  ASSERT_TRUE(disk->addFile("x/w.voc", vocText({"A", "B", "w", "t"})));
  ASSERT_TRUE(disk->addDir("sub.d"));
  const std::string home = kHome;
  const struct {
    std::string cwd, name;
    int status;
    std::string message;
  } cases[] = {
      {"", "words", pc::kExitDataError, "File " + home + "/words.voc (nearly) empty"},
      {"", "Words", pc::kExitNoInput, "FILE " + home + "/Words.voc NOT FOUND"},
      {"", "words.", pc::kExitNoInput, "FILE " + home + "/words. NOT FOUND"},
      {"", "./x/../words.txt", pc::kExitNoInput, "FILE " + home + "/words.txt NOT FOUND"},
      {"", "nodir/w", pc::kExitNoInput, "PATH " + home + "/nodir/ NOT FOUND"},
      {"", "words.voc/w", pc::kExitNoInput, "PATH " + home + "/words.voc/ NOT FOUND"},
      {"", "x/../sub.d", pc::kExitNoInput, home + "/sub.d IS A DIRECTORY"},
      {"", "../user//x/", pc::kExitNoInput, home + "/x IS A DIRECTORY"},
      {"", "gone/../words", pc::kExitNoInput, "PATH " + home + "/gone/../ NOT FOUND"},
      {"", "con", pc::kExitNoInput, "FILE NAME con NOT ACCEPTABLE"},
      {home + "/x", "../words", pc::kExitDataError, "File " + home + "/words.voc (nearly) empty"},
      {"/", "w", pc::kExitNoInput, "FILE /w.voc NOT FOUND"},
      {"/", "home/user/sub.d/w", pc::kExitNoInput, "FILE " + home + "/sub.d/w.voc NOT FOUND"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(c.cwd, c.name, Exit{c.status}, disk), "\n\n" + c.message + "\n<BEL>") << c.cwd << " " << c.name;
  // A file it holds is read as a real one is.
  Loaded l("x/w", disk);
  EXPECT_EQ(l.code, 42);
  EXPECT_EQ(l.n, 1);
  EXPECT_EQ(l.second(1), "t");
}

// A chain of directories `levels` deep, each named by `part`, under dir; returns its relative path.
std::string deepPath(const fs::path& dir, const std::string& part, int levels) {
  std::string rel;
  int fd = open(dir.c_str(), O_PATH | O_DIRECTORY);
  for (int i = 0; i < levels; ++i) {
    mkdirat(fd, part.c_str(), 0700);
    const int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY);
    close(fd);
    fd = next;
    rel += part + "/";
  }
  close(fd);
  return rel;
}

// Removes what deepPath made (too deep for std::filesystem).
void removeDeep(int parent, const std::string& part) {
  const int fd = openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  removeDeep(fd, part);
  for (const char* f : {"words.voc", "w.voc"}) unlinkat(fd, f, 0);
  close(fd);
  unlinkat(parent, part.c_str(), AT_REMOVEDIR);
}

TEST(VocOpen, TheSystemResolvesEveryName) {
  TempDir d;
  const std::string dir = d.path.string(), parent = d.path.parent_path().string();
  d.write("words.voc", vocText({"A", "B", "w", "t"}));
  fs::create_directories(d.path / "deep" / "inner");
  d.write("deep/words.voc", "");
  fs::create_symlink("deep/inner", d.path / "link");
  ASSERT_EQ(mkfifo((d.path / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((d.path / "pipe.voc").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir + "/sock";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A path of 300 characters, and one longer than PATH_MAX, each ending in a nearly empty file.
  const std::string part(99, 'p');
  const std::string longRel = deepPath(d.path, part, 3), hugeRel = deepPath(d.path, "q" + part, 45);
  d.write(longRel + "words.voc", "");
  {
    const int fd = open((d.path / ("q" + part)).c_str(), O_PATH | O_DIRECTORY);
    const std::string below = hugeRel.substr(part.size() + 2);  // under the first level
    std::string cwdRel;
    int at = fd;
    for (std::size_t i = 0; i < below.size();) {
      const std::size_t j = below.find('/', i);
      const int next = openat(at, below.substr(i, j - i).c_str(), O_PATH | O_DIRECTORY);
      if (at != fd) close(at);
      at = next;
      i = j + 1;
    }
    const int dirfd = openat(at, ".", O_RDONLY | O_DIRECTORY);
    close(openat(dirfd, "words.voc", O_WRONLY | O_CREAT, 0600));
    close(dirfd);
    if (at != fd) close(at);
    close(fd);
  }
  ASSERT_GT(hugeRel.size(), static_cast<std::size_t>(PATH_MAX));

  struct Case {
    std::string name, console;
    int status = pc::kExitNoInput;
  } cases[] = {
      {"", "\n\nFILE  NOT FOUND\n<BEL>"},
      {".", "\n\n" + dir + " IS A DIRECTORY\n<BEL>"},
      {"..", "\n\n" + parent + " IS A DIRECTORY\n<BEL>"},
      {"deep/", "\n\n" + dir + "/deep IS A DIRECTORY\n<BEL>"},
      {"deep/inner/..", "\n\n" + dir + "/deep IS A DIRECTORY\n<BEL>"},
      {"none/", "\n\nPATH " + dir + "/none/ NOT FOUND\n<BEL>"},
      {"words.voc/", "\n\nPATH " + dir + "/words.voc/ NOT FOUND\n<BEL>"},
      // ".." after a link leaves the directory the link leads to, as it does for every program.
      {"link/../words", "\n\nFile " + dir + "/deep/words.voc (nearly) empty\n<BEL>", pc::kExitDataError},
      {"./link/../words.voc", "\n\nFile " + dir + "/deep/words.voc (nearly) empty\n<BEL>", pc::kExitDataError},
      {"fifo", "\n\nFILE NAME fifo NOT ACCEPTABLE\n<BEL>"},
      {"pipe", "\n\nFILE NAME pipe NOT ACCEPTABLE\n<BEL>"},
      {"sock", "\n\nFILE NAME sock NOT ACCEPTABLE\n<BEL>"},
      {longRel + "words", "\n\nFile " + dir + "/" + longRel + "words.voc (nearly) empty\n<BEL>", pc::kExitDataError},
      {hugeRel + "words", "\n\nFile " + dir + "/" + hugeRel + "words.voc (nearly) empty\n<BEL>", pc::kExitDataError},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(dir, c.name, Exit{c.status}), c.console) << c.name.substr(0, 40);
  close(sock);
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  removeDeep(dfd, part);
  removeDeep(dfd, "q" + part);
  close(dfd);
}

TEST(VocOpen, NamesOutsideCodePage437AreOpenedByTheirBytes) {
  TempDir d;
  const std::string dir = d.path.string();
  d.write("\u4E2D\u6587.voc", "");                    // 中文.voc, nearly empty
  d.write("??.voc", vocText({"A", "B", "w", "t"}));  // what a lossy name would open
  fs::create_directory(d.path / "\u76EE\u5F55");     // 目录
  d.write("\u76EE\u5F55/words.voc", "");
  struct Case {
    std::string cwd, name, console;
    int status;
  };
  const Case cases[] = {
      {dir, "\u4E2D\u6587", "\n\nFile " + dir + "/??.voc (nearly) empty\n<BEL>", pc::kExitDataError},
      {dir, "\u65E5\u672C.voc", "\n\nFILE " + dir + "/??.voc NOT FOUND\n<BEL>", pc::kExitNoInput},
      {dir, "caf\u00E9", "\n\nFILE " + dir + "/caf\u00E9.voc NOT FOUND\n<BEL>", pc::kExitNoInput},
      // Bytes that are not UTF-8 each show as one "?", and the character after them stays.
      {dir, "caf\xE9", "\n\nFILE " + dir + "/caf?.voc NOT FOUND\n<BEL>", pc::kExitNoInput},
      {dir, "a\xE4\xB8.b", "\n\nFILE " + dir + "/a?.b NOT FOUND\n<BEL>", pc::kExitNoInput},
      {dir, "a\xE4\xB8", "\n\nFILE " + dir + "/a?.voc NOT FOUND\n<BEL>", pc::kExitNoInput},
      // A character cut off by the end of the name.
      {dir, "a.\xE4\xB8", "\n\nFILE " + dir + "/a.? NOT FOUND\n<BEL>", pc::kExitNoInput},
      {dir + "/\u76EE\u5F55", "words", "\n\nFile " + dir + "/?" "?/words.voc (nearly) empty\n<BEL>", pc::kExitDataError},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.cwd, c.name, Exit{c.status}), c.console) << c.name;
}

// The process's current directory, changed for a test and put back after it.
struct InDirectory {
  int saved = open(".", O_RDONLY | O_DIRECTORY);
  explicit InDirectory(const std::string& path) { EXPECT_EQ(chdir(path.c_str()), 0); }
  ~InDirectory() {
    EXPECT_EQ(fchdir(saved), 0);
    close(saved);
  }
};

TEST(VocOpen, ACurrentDirectoryWithoutAName) {
  TempDir d;
  const std::string dir = d.path.string();
  d.write("words.voc", "");
  fs::create_directory(d.path / "gone");
  {
    InDirectory in(dir + "/gone");
    fs::remove(d.path / "gone");
    // Relative names start from the deleted directory, not from "/"; ".." still leads out.
    EXPECT_EQ(refusal("", "words", Exit{pc::kExitNoInput}), "\n\nFILE words.voc NOT FOUND\n<BEL>");
    EXPECT_EQ(refusal("", "../words", Exit{pc::kExitDataError}), "\n\nFile " + dir + "/words.voc (nearly) empty\n<BEL>");
  }
  // A current directory deeper than PATH_MAX: the name is shown as given.
  const std::string part(200, 'r');
  const std::string rel = deepPath(d.path, part, 25);
  {
    const int top = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    InDirectory in(dir);
    for (int i = 0; i < 25; ++i) ASSERT_EQ(chdir(part.c_str()), 0);
    close(open("words.voc", O_WRONLY | O_CREAT, 0600));
    int fd = open("w.voc", O_WRONLY | O_CREAT, 0600);
    const std::string text = vocText({"A", "B", "w", "t"});
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_EQ(refusal("", "words", Exit{pc::kExitDataError}), "\n\nFile words.voc (nearly) empty\n<BEL>");
    Loaded l("w");
    EXPECT_EQ(l.n, 1);
    EXPECT_EQ(l.second(1), "t");
    EXPECT_EQ(fchdir(top), 0);
    removeDeep(top, part);
    close(top);
  }
  (void)rel;
}

TEST(VocOpen, UnreadableFileIsNotAvailable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir d;
  auto p = d.write("secret.voc", "A\nB\nc\nd\n");
  chmod(p.c_str(), 0);
  EXPECT_EQ(refusal(d.path.string(), "secret", Exit{pc::kExitNoInput}),
            "\n\nFILE " + p + " IS NOT AVAILABLE\nMERIDIAN 5.0 RUN-TIME ERROR NUMBER 13\n<BEL>");
}

TEST(VocOpen, NearlyEmptyFiles) {
  auto disk = memoryDisk();
  for (const std::string& text : {std::string(), vocText({"* only a comment"}), vocText({"A"}),
                                   vocText({"A", "B"}), vocText({"A", "B", "w"})}) {
    ASSERT_TRUE(disk->addFile("e.voc", text));
    EXPECT_EQ(refusal("", "e", Exit{pc::kExitDataError}, disk),
              "\n\nFile " + std::string(kHome) + "/e.voc (nearly) empty\n<BEL>");
  }
  ASSERT_TRUE(disk->addFile("q.voc", ""));
  Sim s;
  s.m.setDisk(disk);
  s.run(exam::runLexidril, {"/q", "q"}, Exit{pc::kExitDataError});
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
    try {
      s.run(exam::runLexidril, {"bad"}, Exit{pc::kExitDataError});  // (nearly) empty
    } catch (const pc::ScriptExhausted&) {
      EXPECT_EQ(s.m.videoMode(), 3);  // the garbage happened to hold pairs: the exam screen came up and asked
    }
  }
}

TEST(ReserveWords, ThresholdAndItsMessage) {
  for (std::int64_t extra : {0, 1}) {
    Sim s;
    s.m.setHeapFree(4002 + exam::kReserveNeed + extra);
    s.m.setDisk(memoryDisk());
    s.run(exam::runLexidril, {"none"}, Exit{extra == 0 ? pc::kExitNoMemory : pc::kExitNoInput});
    if (extra == 0)
      EXPECT_EQ(s.console(), "\n<BEL>OUT OF MEMORY\n");
    else
      EXPECT_EQ(s.console(), "\n\nFILE " + std::string(kHome) + "/none.voc NOT FOUND\n<BEL>");
  }
}

}  // namespace
