// The run's files in memory, answered as Linux answers the same calls.
#include "hosts/web/memfiles.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace pc::web {

namespace {

// The parts of a path, the empty ones (from "//" and an ending "/") left out.
std::vector<std::string_view> partsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  // Each piece is a view into `path`, so the caller's text must outlive the result. "/a//b/" gives
  // "a" and "b", and "/" gives nothing.
  for (std::size_t i = 0; i < path.size();) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

}  // namespace

MemFiles::MemFiles(std::string_view cwd) {
  // With the root as its own parent, ".." at the top stays there, and walks upwards need no null
  // check.
  root_.parent = &root_;
  root_.dir = true;
  root_.ino = nextIno_++;
  // makeDirs starts a relative path from cwd_, so cwd_ has to point somewhere before the call.
  cwd_ = &root_;
  cwd_ = makeDirs(cwd);
}

MemFiles::Node* MemFiles::make(Node* in, std::string_view name, bool dir) {
  auto node = std::make_unique<Node>();
  node->parent = in;
  node->name = std::string(name);
  node->dir = dir;
  node->ino = nextIno_++;
  Node* made = node.get();
  // The parent's map owns the node. Assigning over a name already present would destroy the old
  // node while descriptors may still point to it, so callers look the name up first.
  in->children[std::string(name)] = std::move(node);
  return made;
}

MemFiles::Node* MemFiles::makeDirs(std::string_view path) {
  Node* at = !path.empty() && path[0] == '/' ? &root_ : cwd_;
  for (std::string_view part : partsOf(path)) {
    if (part == ".") continue;
    if (part == "..") {
      at = at->parent;
      continue;
    }
    auto it = at->children.find(part);
    if (it == at->children.end())
      at = make(at, part, true);
    else if (it->second->dir)
      at = it->second.get();
    else
      return nullptr;
  }
  return at;
}

bool MemFiles::addDir(std::string_view path) { return makeDirs(path) != nullptr; }

std::vector<std::uint8_t>* MemFiles::addFile(std::string_view path, std::size_t size) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return nullptr;
  // The slash stays in the folder part so that "/x" passes "/" and starts at the root; an empty
  // path would mean the working directory.
  Node* dir = makeDirs(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  if (!dir) return nullptr;
  auto it = dir->children.find(name);
  if (it != dir->children.end() && it->second->dir) return nullptr;
  Node* file = it != dir->children.end() ? it->second.get() : make(dir, name, false);
  // A file already there keeps its node and inode number, so open descriptors see the new bytes.
  // The assignment may move the buffer, which ends the use of a pointer returned earlier for this
  // file.
  file->bytes.assign(size, 0);
  return &file->bytes;
}

MemFiles::Open* MemFiles::opened(int fd) {
  const int i = fd - 3;
  if (i < 0 || i >= static_cast<int>(fds_.size()) || !fds_[static_cast<std::size_t>(i)]) return nullptr;
  return &*fds_[static_cast<std::size_t>(i)];
}

int MemFiles::lookup(int dirfd, std::string_view path, Node*& out) {
  if (path.empty()) return -ENOENT;
  Node* at = cwd_;
  if (path[0] == '/') {
    at = &root_;
  } else if (dirfd != AT_FDCWD) {
    const Open* o = opened(dirfd);
    if (!o) return -EBADF;
    if (!o->node->dir) return -ENOTDIR;
    at = o->node;
  }
  for (std::string_view part : partsOf(path)) {
    // Tested before "." and ".." are handled, so "file/.." fails instead of stepping back to the
    // folder.
    if (!at->dir) return -ENOTDIR;
    if (part == ".") continue;
    if (part == "..") {
      at = at->parent;
      continue;
    }
    auto it = at->children.find(part);
    if (it == at->children.end()) return -ENOENT;
    at = it->second.get();
  }
  // partsOf drops an ending slash, so "file/" would otherwise pass as the file itself.
  if (path.back() == '/' && !at->dir) return -ENOTDIR;
  out = at;
  return 0;
}

int MemFiles::open(int dirfd, const char* path, int flags) {
  Node* node = nullptr;
  const int rc = lookup(dirfd, path, node);
  // (Not O_ACCMODE: the C library counts O_PATH in it.)
  const bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  if (rc < 0) return writes && rc == -ENOENT && (flags & O_CREAT) ? -EROFS : rc;
  if (writes) return node->dir ? -EISDIR : -EROFS;
  if ((flags & O_DIRECTORY) && !node->dir) return -ENOTDIR;
  // The lowest free number is reused, as POSIX asks: with 3, 4 and 5 open, closing 4 makes the
  // next open return 4.
  auto slot = std::find_if(fds_.begin(), fds_.end(), [](const std::optional<Open>& o) { return !o; });
  if (slot == fds_.end()) slot = fds_.insert(fds_.end(), std::nullopt);
  *slot = Open{node, flags};
  return 3 + static_cast<int>(slot - fds_.begin());
}

void MemFiles::fill(const Node* n, struct stat* st) const {
  std::memset(st, 0, sizeof *st);
  st->st_dev = 1;
  st->st_ino = static_cast<decltype(st->st_ino)>(n->ino);
  st->st_mode = n->dir ? (S_IFDIR | 0555) : (S_IFREG | 0444);
  st->st_nlink = n->dir ? 2 : 1;
  st->st_size = static_cast<off_t>(n->bytes.size());
  st->st_blksize = 4096;
  // Counted in units of 512 bytes, rounded up: 513 bytes give 2, an empty file 0.
  st->st_blocks = static_cast<decltype(st->st_blocks)>((n->bytes.size() + 511) / 512);
}

int MemFiles::stat(int dirfd, const char* path, struct stat* st, int flags) {
  // Without AT_EMPTY_PATH an empty path goes on to lookup, which answers -ENOENT.
  if (path[0] == '\0' && (flags & AT_EMPTY_PATH)) {
    if (dirfd == AT_FDCWD) {
      fill(cwd_, st);
      return 0;
    }
    return fstat(dirfd, st);
  }
  Node* node = nullptr;
  const int rc = lookup(dirfd, path, node);
  if (rc < 0) return rc;
  fill(node, st);
  return 0;
}

int MemFiles::fstat(int fd, struct stat* st) {
  const Open* o = opened(fd);
  if (!o) return -EBADF;
  fill(o->node, st);
  return 0;
}

long MemFiles::read(int fd, void* buf, std::size_t count) {
  Open* o = opened(fd);
  if (!o || (o->flags & O_PATH)) return -EBADF;
  if (o->node->dir) return -EISDIR;
  const std::vector<std::uint8_t>& bytes = o->node->bytes;
  // The inner minimum keeps the subtraction from wrapping when the file was replaced by a shorter
  // one after `at` had moved on. With 10 bytes, `at` 8 and `count` 4, n is 2; the next read gives
  // 0, the end of the file.
  const std::size_t n = std::min(count, bytes.size() - std::min(o->at, bytes.size()));
  if (n > 0) std::memcpy(buf, bytes.data() + o->at, n);
  o->at += n;
  return static_cast<long>(n);
}

int MemFiles::close(int fd) {
  if (!opened(fd)) return -EBADF;
  // The slot is emptied, not erased, because a descriptor is its index plus 3 and erasing would
  // renumber the later ones.
  fds_[static_cast<std::size_t>(fd - 3)].reset();
  return 0;
}

std::string MemFiles::fullName(const Node* n) const {
  if (n == &root_) return "/";
  std::string name;
  for (; n != &root_; n = n->parent) name = "/" + n->name + name;
  return name;
}

long MemFiles::readlink(const char* path, char* buf, std::size_t size) {
  constexpr std::string_view kFds = "/proc/self/fd/";
  const std::string_view p(path);
  if (p.substr(0, kFds.size()) == kFds) {
    int fd = -1;
    const char* end = p.data() + p.size();
    const auto [ptr, ec] = std::from_chars(p.data() + kFds.size(), end, fd);
    // The whole rest must be a number of an open descriptor; "3x" or nothing after the slash gives
    // -ENOENT.
    const Open* o = ec == std::errc() && ptr == end ? opened(fd) : nullptr;
    if (!o) return -ENOENT;
    const std::string name = fullName(o->node);
    // A longer name is cut to `size` and no NUL is added, as readlink does; the caller goes by the
    // returned length.
    const std::size_t n = std::min(size, name.size());
    std::memcpy(buf, name.data(), n);
    return static_cast<long>(n);
  }
  Node* node = nullptr;
  const int rc = lookup(AT_FDCWD, p, node);
  return rc < 0 ? rc : -EINVAL;
}

int MemFiles::fcntl(int fd, int cmd, long arg) {
  Open* o = opened(fd);
  if (!o) return -EBADF;
  switch (cmd) {
    case F_GETFD:
      return FD_CLOEXEC;
    case F_SETFD:
      return 0;
    case F_GETFL:
      return o->flags;
    case F_SETFL:
      // Only O_NONBLOCK can change; the other flags stay as opened, among them O_PATH, which read
      // tests.
      o->flags = (o->flags & ~O_NONBLOCK) | (static_cast<int>(arg) & O_NONBLOCK);
      return 0;
    default:
      return -EINVAL;
  }
}

}  // namespace pc::web
