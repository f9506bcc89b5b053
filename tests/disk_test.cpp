// The disks answer alike: the same tree is made in a real temporary folder (RealDisk) and in a
// MemoryDisk at the same full name, and every name of the table is looked at and opened on both
// from the same directory, with the kind and the full names the table gives.
#include "platform/dos/disk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/memorydisk.h"

namespace {

namespace fs = std::filesystem;
using pc::OpenStatus;
using K = OpenStatus::Kind;

// The tree: files with their bytes (a name ending in "/": a folder), under the folder.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"sample.voc", "Title\r\nsecond\r\nhaus\r\nhouse\r\n"},
    {"a..b.voc", "x"},
    {"empty.voc", ""},
    {"big.voc", std::string(5000, 'b') + "end"},  // more than one read of a text file
    {"sub/", ""},
    {"sub/deep/", ""},
    {"sub/deep/w\xc3\xb6rter.voc", "1\n2\n3\n4\n"},
    {"sub/x.voc", "y"},
};

// The answers: `cwd` and the full names are written with "@" for the folder's full name; a
// `cwd` of "" is the disk's own working directory (the folder, for both).
struct Case {
  std::string cwd, name;
  K kind;
  std::string fullName, dirName;
};

const std::vector<Case> kCases = {
    {"@", "sample.voc", K::kOk, "@/sample.voc", "@/"},
    {"@", "a..b.voc", K::kOk, "@/a..b.voc", "@/"},
    {"@", "empty.voc", K::kOk, "@/empty.voc", "@/"},
    {"@", "big.voc", K::kOk, "@/big.voc", "@/"},
    {"@", "sub/deep/w\xc3\xb6rter.voc", K::kOk, "@/sub/deep/w\xc3\xb6rter.voc", "@/sub/deep/"},
    {"@", "sub/deep/../x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"@", "sub//x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"@", "./sub/./x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"@", "sub/deep/../../sample.voc", K::kOk, "@/sample.voc", "@/"},
    {"@", "@/sub/x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},  // a full name, whatever the cwd
    {"@/sub", "x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"@/sub/deep", "../../sample.voc", K::kOk, "@/sample.voc", "@/"},
    {"@/sub/", "../empty.voc", K::kOk, "@/empty.voc", "@/"},
    {"@/sub/deep/..", "x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"", "sub/x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"@", "sub", K::kIsDirectory, "@/sub", "@/"},
    {"@", "sub/", K::kIsDirectory, "@/sub", "@/sub/"},
    {"@", "sub/.", K::kIsDirectory, "@/sub", "@/sub/"},
    {"@", ".", K::kIsDirectory, "@", "@/"},
    {"@", "sub/deep/..", K::kIsDirectory, "@/sub", "@/sub/"},
    {"@/sub", "..", K::kIsDirectory, "@", "@/"},
    {"@", "/", K::kIsDirectory, "/", "/"},
    {"@", "//", K::kIsDirectory, "/", "/"},
    {"@", "../../../../../../../../../../..", K::kIsDirectory, "/", "/"},  // the root is its own parent
    {"@", "missing.voc", K::kFileNotFound, "@/missing.voc", "@/"},
    {"@", "Sample.voc", K::kFileNotFound, "@/Sample.voc", "@/"},  // names are told apart by case
    {"@", "sub/missing.voc", K::kFileNotFound, "@/sub/missing.voc", "@/sub/"},
    {"@", "", K::kFileNotFound, "", ""},
    {"@", "missing/x.voc", K::kPathNotFound, "@/missing/x.voc", "@/missing/"},
    {"@", "sub/missing/../x.voc", K::kPathNotFound, "@/sub/missing/../x.voc", "@/sub/missing/../"},
    {"@", "sample.voc/", K::kPathNotFound, "@/sample.voc", "@/sample.voc/"},  // a file as a folder
    {"@", "sample.voc/x", K::kPathNotFound, "@/sample.voc/x", "@/sample.voc/"},
    {"@", "sample.voc/..", K::kPathNotFound, "@/sample.voc/..", "@/sample.voc/../"},
    {"@", "sub/x.voc/.", K::kPathNotFound, "@/sub/x.voc/.", "@/sub/x.voc/./"},
    {"@/missing", "x.voc", K::kPathNotFound, "x.voc", ""},  // a starting folder that is not there
    {"@/missing", "sub/x.voc", K::kPathNotFound, "sub/x.voc", "sub/"},
    {"@/missing", "@/sub/x.voc", K::kOk, "@/sub/x.voc", "@/sub/"},
    {"@/sample.voc", "x.voc", K::kPathNotFound, "x.voc", ""},
};

std::string withFolder(const std::string& s, const std::string& folder) {
  return !s.empty() && s[0] == '@' ? folder + s.substr(1) : s;
}

// Everything a reader gives, `chunk` bytes asked at a time; "<fault>" after a failed read.
std::string readAll(pc::FileReader& reader, std::size_t chunk) {
  std::string all;
  std::vector<std::uint8_t> buf(chunk);
  for (long n; (n = reader.read(buf)) != 0;) {
    if (n < 0) return all + "<fault>";
    all.append(buf.begin(), buf.begin() + n);
  }
  return all;
}

class Disks : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::canonical(dir_.path).string();
    mem_ = std::make_unique<pc::MemoryDisk>(folder_);
    for (const auto& [path, bytes] : kTree) {
      if (path.back() == '/') {
        fs::create_directories(dir_.path / path);
        ASSERT_TRUE(mem_->addDir(path)) << path;
      } else {
        std::ofstream(dir_.path / path, std::ios::binary) << bytes;
        ASSERT_TRUE(mem_->addFile(path, bytes)) << path;
      }
    }
  }

  lgtest::TempDir dir_;
  std::string folder_;
  pc::RealDisk real_;
  std::unique_ptr<pc::MemoryDisk> mem_;
};

// The process's working directory while it lives (the real disk's own).
struct WorkingDirectory {
  fs::path before = fs::current_path();
  explicit WorkingDirectory(const std::string& dir) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(before); }
};

TEST_F(Disks, AnswerEveryNameAlike) {
  WorkingDirectory here(folder_);
  for (const Case& c : kCases) {
    const std::string cwd = withFolder(c.cwd, folder_), name = withFolder(c.name, folder_);
    SCOPED_TRACE("from \"" + cwd + "\": \"" + name + "\"");
    const std::string fullName = withFolder(c.fullName, folder_), dirName = withFolder(c.dirName, folder_);
    for (pc::Disk* disk : {static_cast<pc::Disk*>(&real_), static_cast<pc::Disk*>(mem_.get())}) {
      SCOPED_TRACE(disk == &real_ ? "real disk" : "memory disk");
      const OpenStatus looked = disk->look(cwd, name);
      EXPECT_EQ(looked.kind, c.kind);
      EXPECT_EQ(looked.fullName, fullName);
      EXPECT_EQ(looked.dirName, dirName);
      EXPECT_FALSE(pc::isDeviceFile(*disk, cwd, name));
      pc::Disk::Opened opened = disk->open(cwd, name);
      EXPECT_EQ(opened.status.kind, c.kind);
      EXPECT_EQ(opened.status.sysErrno, looked.sysErrno);
      EXPECT_EQ(opened.status.fullName, fullName);
      EXPECT_EQ(opened.status.dirName, dirName);
      EXPECT_EQ(opened.reader != nullptr, c.kind == K::kOk);
    }
    // The same errors, and the same bytes read in small and large pieces.
    const OpenStatus realLooked = real_.look(cwd, name);
    EXPECT_EQ(realLooked.sysErrno, mem_->look(cwd, name).sysErrno);
    EXPECT_EQ(realLooked.sysErrno == 0, c.kind == K::kOk);
    if (c.kind != K::kOk) continue;
    for (std::size_t chunk : {std::size_t{3}, pc::TextFile::kBufferBytes}) {
      pc::Disk::Opened r = real_.open(cwd, name), m = mem_->open(cwd, name);
      ASSERT_TRUE(r.reader && m.reader);
      const std::string bytes = readAll(*r.reader, chunk);
      EXPECT_EQ(bytes, readAll(*m.reader, chunk)) << "chunk " << chunk;
      std::ifstream file(fullName, std::ios::binary);
      EXPECT_EQ(bytes, std::string(std::istreambuf_iterator<char>(file), {}));
    }
  }
}

TEST(MemoryDisk, WhatItsTreeCanHold) {
  pc::MemoryDisk mem("/home/web_user");
  ASSERT_TRUE(mem.addFile("a.voc", "A"));
  // A file cannot hold a folder or a file; a folder is not replaced by a file; a name that
  // names a folder holds no file.
  EXPECT_FALSE(mem.addDir("a.voc/sub"));
  EXPECT_EQ(mem.addFile("a.voc/b.voc", 1), nullptr);
  EXPECT_EQ(mem.addFile("/home", 1), nullptr);
  EXPECT_EQ(mem.addFile("sub/", 1), nullptr);
  EXPECT_EQ(mem.addFile("sub/..", 1), nullptr);
  EXPECT_TRUE(mem.addDir("/srv/words/"));
  EXPECT_TRUE(mem.addFile("../../srv/words/b.voc", "B"));
  EXPECT_EQ(mem.look("", "/srv/words/b.voc").kind, K::kOk);
  EXPECT_EQ(mem.look("/srv", "words/b.voc").fullName, "/srv/words/b.voc");
  // A file made again is replaced; a reader of it keeps the bytes it had.
  pc::Disk::Opened before = mem.open("", "a.voc");
  ASSERT_TRUE(mem.addFile("a.voc", "new"));
  EXPECT_EQ(readAll(*before.reader, 8), "A");
  EXPECT_EQ(readAll(*mem.open("/home/web_user", "a.voc").reader, 8), "new");
  // Its working directory: where names start and where relative places go.
  EXPECT_EQ(mem.look("", ".").fullName, "/home/web_user");
  EXPECT_EQ(mem.look("", ".").kind, K::kIsDirectory);
}

}  // namespace

namespace {

// The bytes a reader of another format asks for: looking ahead changes no line read after it,
// whatever part of the file was looked at; the whole file up to a limit, and no more.
TEST(TextFileBytes, HeadLeavesTheLinesAndReadAllKeepsToItsLimit) {
  auto disk = std::make_shared<pc::MemoryDisk>("/home/user");
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
  disk->addFile("t.txt", text);
  const auto lines = [&](std::size_t ahead) {
    pc::TextFile f(255, true);
    EXPECT_EQ(f.open(*disk, "", "t.txt").kind, pc::OpenStatus::kOk);
    if (ahead) {
      EXPECT_GE(f.head(ahead).size(), std::min(ahead, text.size()));
    }
    std::vector<std::u32string> out;
    while (!f.atEnd()) out.push_back(f.readUnicodeLine());
    return out;
  };
  const auto plain = lines(0);
  ASSERT_EQ(plain.size(), 3000u);
  for (std::size_t ahead : {std::size_t{1}, std::size_t{2048}, std::size_t{5000}, text.size(), text.size() + 10})
    EXPECT_EQ(lines(ahead), plain) << ahead;

  pc::TextFile f(255, true);
  f.open(*disk, "", "t.txt");
  EXPECT_GE(f.head(100).size(), 100u);
  std::vector<std::uint8_t> all;
  EXPECT_TRUE(f.readAll(all, text.size()));
  EXPECT_EQ(std::string(all.begin(), all.end()), text);
  pc::TextFile g(255, true);
  g.open(*disk, "", "t.txt");
  g.head(10);
  EXPECT_FALSE(g.readAll(all, text.size() - 1));
}

}  // namespace
