// The browser's in-memory files answer the system's calls as Linux does: the same tree is made
// in a real temporary folder and in MemFiles, and every call is made on both.
#include "hosts/web/memfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pc::web::MemFiles;

constexpr const char* kCwd = "/home/web_user";

// The tree: files with their bytes ("" a folder), under the working directory.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"sample.voc", "Title\r\nsecond\r\nhaus\r\nhouse\r\n"},
    {"a..b.voc", "x"},
    {"empty.voc", ""},
    {"sub/", ""},
    {"sub/deep/", ""},
    {"sub/deep/w\xc3\xb6rter.voc", "1\n2\n3\n4\n"},
    {"sub/x.voc", "y"},
};

class MemFilesAsLinux : public ::testing::Test {
 protected:
  void SetUp() override {
    real_ = fs::temp_directory_path() / ("lg_memfiles_" + std::to_string(::getpid()));
    fs::remove_all(real_);
    fs::create_directories(real_);
    for (const auto& [path, bytes] : kTree) {
      if (path.back() == '/') {
        fs::create_directories(real_ / path);
        ASSERT_TRUE(mem_.addDir(path));
        continue;
      }
      std::ofstream(real_ / path, std::ios::binary) << bytes;
      std::vector<std::uint8_t>* into = mem_.addFile(path, bytes.size());
      ASSERT_NE(into, nullptr) << path;
      std::copy(bytes.begin(), bytes.end(), into->begin());
    }
    dir_ = ::open(real_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_, 0);
  }
  void TearDown() override {
    ::close(dir_);
    fs::remove_all(real_);
  }

  // A real call's result as MemFiles gives it: >= 0, or -errno.
  static long sys(long rc) { return rc < 0 ? -errno : rc; }

  // The full name of what a descriptor has open, the working directory written as ".".
  std::string realName(int fd) {
    char buf[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    const std::string name(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return name.substr(0, real_.string().size()) == real_.string() ? "." + name.substr(real_.string().size()) : name;
  }
  std::string memName(int fd) {
    char buf[4096];
    const long n = mem_.readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    const std::string name(buf, static_cast<std::size_t>(std::max<long>(n, 0)));
    const std::string cwd = kCwd;
    return name.substr(0, cwd.size()) == cwd ? "." + name.substr(cwd.size()) : name;
  }
  static std::string readAll(auto&& read, int fd) {
    std::string all;
    char chunk[3];  // small: reads that end inside the file and at its end
    for (long n; (n = read(fd, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<std::size_t>(n));
    return all;
  }

  fs::path real_;
  int dir_ = -1;
  MemFiles mem_{kCwd};
};

TEST_F(MemFilesAsLinux, OpensLooksAtAndReadsAsTheSystem) {
  const std::vector<std::string> names = {
      "sample.voc", "a..b.voc", "empty.voc", "sub", "sub/", "sub/.", "sub/deep/w\xc3\xb6rter.voc",
      "sub/deep/../x.voc", "sub//x.voc", "./sub/./x.voc", ".", "missing.voc", "sub/missing.voc",
      "missing/x.voc", "sample.voc/", "sample.voc/x", "sample.voc/..", "sub/x.voc/.", "",
  };
  const int flagSets[] = {O_RDONLY | O_CLOEXEC, O_PATH | O_DIRECTORY | O_CLOEXEC,
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, O_PATH | O_CLOEXEC};
  for (const std::string& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    // Looked at before opening, relative to the working directory and to an open folder.
    struct stat rs {}, ms {};
    const long rstat = sys(::fstatat(dir_, name.c_str(), &rs, 0));
    EXPECT_EQ(rstat, mem_.stat(AT_FDCWD, name.c_str(), &ms, 0));
    if (rstat == 0) {
      EXPECT_EQ(S_ISDIR(rs.st_mode), S_ISDIR(ms.st_mode));
      EXPECT_EQ(S_ISREG(rs.st_mode), S_ISREG(ms.st_mode));
      if (S_ISREG(rs.st_mode)) {
        EXPECT_EQ(rs.st_size, ms.st_size);
      }
      EXPECT_NE(ms.st_nlink, 0u);  // an existing name (see the loader's full names)
    }
    for (int flags : flagSets) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      const int rfd = static_cast<int>(sys(::openat(dir_, name.c_str(), flags)));
      const int mfd = mem_.open(AT_FDCWD, name.c_str(), flags);
      ASSERT_EQ(rfd < 0 ? rfd : 0, mfd < 0 ? mfd : 0);
      if (rfd < 0) continue;
      EXPECT_EQ(realName(rfd), memName(mfd));
      EXPECT_EQ(sys(::fcntl(rfd, F_GETFL)) & O_NONBLOCK, mem_.fcntl(mfd, F_GETFL, 0) & O_NONBLOCK);
      if (flags & O_PATH) {
        char c;
        EXPECT_EQ(sys(::read(rfd, &c, 1)), mem_.read(mfd, &c, 1));  // no reading through a path
      } else {
        EXPECT_EQ(readAll([](int fd, char* b, std::size_t n) { return sys(::read(fd, b, n)); }, rfd),
                  readAll([&](int fd, char* b, std::size_t n) { return mem_.read(fd, b, n); }, mfd));
      }
      // A name inside the opened folder, from its descriptor, and its parent (the working
      // directory's own is outside the tree).
      if (S_ISDIR(rs.st_mode) && realName(rfd) != ".") {
        struct stat rin {}, min {};
        EXPECT_EQ(sys(::fstatat(rfd, "x.voc", &rin, 0)), mem_.stat(mfd, "x.voc", &min, 0));
        const int rsub = static_cast<int>(sys(::openat(rfd, "..", O_PATH | O_DIRECTORY)));
        const int msub = mem_.open(mfd, "..", O_PATH | O_DIRECTORY);
        ASSERT_GE(rsub, 0);
        ASSERT_GE(msub, 0);
        EXPECT_EQ(realName(rsub), memName(msub));
        ::close(rsub);
        EXPECT_EQ(mem_.close(msub), 0);
      }
      ::close(rfd);
      EXPECT_EQ(mem_.close(mfd), 0);
    }
  }
}

TEST(MemFiles, IsReadOnlyAndKnowsItsDescriptors) {
  MemFiles mem(kCwd);
  ASSERT_NE(mem.addFile("a.voc", 1), nullptr);
  EXPECT_EQ(mem.open(AT_FDCWD, "a.voc", O_WRONLY), -EROFS);
  EXPECT_EQ(mem.open(AT_FDCWD, "a.voc", O_RDWR), -EROFS);
  EXPECT_EQ(mem.open(AT_FDCWD, "new.voc", O_WRONLY | O_CREAT), -EROFS);
  EXPECT_EQ(mem.open(AT_FDCWD, "new.voc", O_RDONLY), -ENOENT);
  EXPECT_EQ(mem.open(AT_FDCWD, ".", O_WRONLY), -EISDIR);
  char buf[8];
  EXPECT_EQ(mem.read(3, buf, 1), -EBADF);
  EXPECT_EQ(mem.close(3), -EBADF);
  EXPECT_EQ(mem.readlink("/proc/self/fd/3", buf, sizeof buf), -ENOENT);
  EXPECT_EQ(mem.readlink("/home/web_user/a.voc", buf, sizeof buf), -EINVAL);  // not a link
  // Descriptors are the lowest free from 3, as the system gives them.
  const int a = mem.open(AT_FDCWD, "a.voc", O_RDONLY), b = mem.open(AT_FDCWD, "/", O_RDONLY);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(mem.read(b, buf, 1), -EISDIR);
  EXPECT_EQ(mem.close(a), 0);
  EXPECT_EQ(mem.open(AT_FDCWD, "a.voc", O_RDONLY), 3);
  // The root is its own parent; a path cannot leave the tree.
  const int up = mem.open(AT_FDCWD, "../../../..", O_PATH | O_DIRECTORY);
  ASSERT_GE(up, 0);
  EXPECT_EQ(mem.readlink(("/proc/self/fd/" + std::to_string(up)).c_str(), buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], '/');
  // A file cannot hold a folder or a file; a folder is not replaced by a file.
  EXPECT_FALSE(mem.addDir("a.voc/sub"));
  EXPECT_EQ(mem.addFile("a.voc/b.voc", 1), nullptr);
  EXPECT_EQ(mem.addFile("/home", 1), nullptr);
  EXPECT_EQ(mem.addFile("sub/", 1), nullptr);
}

}  // namespace
