// The files of a run in the browser: what the page hands over (the vocabulary, the folders a
// command line names), held in memory and reached through the system's own calls (open, fstatat,
// read, readlink of /proc/self/fd/N, ...; see memfiles_syscalls.cpp), so the program opens them
// with the same code as real files on a PC. Read-only: nothing can be created or written.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::web {

class MemFiles {
 public:
  // An empty tree with the working directory `cwd` (absolute), its folders made.
  explicit MemFiles(std::string_view cwd);
  MemFiles(const MemFiles&) = delete;
  MemFiles& operator=(const MemFiles&) = delete;

  // Makes a file of `size` bytes at `path` (absolute, or under the working directory), with the
  // folders above it, and returns its bytes for the caller to fill; nullptr when a part of the
  // path is a file or the path names a folder. A file there before is replaced.
  std::vector<std::uint8_t>* addFile(std::string_view path, std::size_t size);
  // Makes the folder `path` and those above it; false when a part of it is a file.
  bool addDir(std::string_view path);

  // The system's calls, as Linux answers them: a result >= 0, or -errno. Descriptors start at 3.
  // `dirfd` is an open folder's descriptor or AT_FDCWD.
  int open(int dirfd, const char* path, int flags);
  int stat(int dirfd, const char* path, struct stat* st, int flags);
  int fstat(int fd, struct stat* st);
  long read(int fd, void* buf, std::size_t count);
  int close(int fd);
  // Only /proc/self/fd/N is a link: the full name of what N has open.
  long readlink(const char* path, char* buf, std::size_t size);
  int fcntl(int fd, int cmd, long arg);

 private:
  struct Node {
    Node* parent = nullptr;  // the root's is itself
    std::string name;
    bool dir = false;
    std::uint64_t ino = 0;
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::unique_ptr<Node>, std::less<>> children;
  };
  struct Open {
    Node* node;
    int flags;
    std::size_t at = 0;
  };
  // The node `path` names from `dirfd`: -ENOENT, -ENOTDIR (a file used as a folder), -EBADF.
  int lookup(int dirfd, std::string_view path, Node*& out);
  Node* make(Node* in, std::string_view name, bool dir);
  // The folder `path` names, made as needed; nullptr when a part of it is a file.
  Node* makeDirs(std::string_view path);
  Open* opened(int fd);
  std::string fullName(const Node* n) const;
  void fill(const Node* n, struct stat* st) const;

  Node root_;
  Node* cwd_;
  std::uint64_t nextIno_ = 1;
  std::vector<std::optional<Open>> fds_;  // descriptor 3 + i
};

}  // namespace pc::web
