// Today's file system through the system's calls.
#include "platform/dos/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pc {

namespace {

// An owned file descriptor: closed when its owner goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The full name of an open directory, as the system knows it; empty when it has none (deleted,
// or longer than the system can say).
std::string nameOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) return {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buf(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return buf.substr(0, static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

// A name walked component by component from its starting directory, the way the system resolves
// it (links followed, ".." taken from the directory actually reached), with no limit on its
// length. Ends at the directory that holds the last component.
struct Walk {
  UniqueFd dir;           // the directory reached
  int err = 0;            // why the walk stopped short, or 0
};

Walk walk(const std::string& cwd, const DiskPath& path, OpenStatus& st) {
  Walk w;
  const char* start = path.absolute ? "/" : cwd.empty() ? "." : cwd.c_str();
  w.dir = UniqueFd(::open(start, O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::string startName = w.dir.valid() ? nameOf(w.dir.get()) : std::string();
  std::size_t done = 0;
  w.err = w.dir.valid() ? 0 : errno;
  while (done < path.dirs.size() && !w.err) {
    UniqueFd next(::openat(w.dir.get(), path.dirs[done].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.valid()) {
      w.err = errno;
    } else {
      w.dir = std::move(next);
      ++done;
    }
  }
  path.nameResult(st, done > 0 ? nameOf(w.dir.get()) : startName, done, startName);
  if (w.err) {
    st.kind = (w.err == ENOENT || w.err == ENOTDIR) ? OpenStatus::kPathNotFound : OpenStatus::kOther;
    st.sysErrno = w.err;
  }
  return w;
}

void fail(OpenStatus& st, OpenStatus::Kind kind, int err) {
  st.kind = kind;
  st.sysErrno = err;
}

// Looks at what the walked name names; kOk leaves a regular file.
Walk lookAt(const std::string& cwd, const std::string& name, OpenStatus& st) {
  const DiskPath path(name);
  Walk w = walk(cwd, path, st);
  if (name.empty()) {
    fail(st, OpenStatus::kFileNotFound, ENOENT);
  } else if (st.kind == OpenStatus::kOk) {
    struct stat s;
    if (path.last.empty()) {
      fail(st, OpenStatus::kIsDirectory, EISDIR);
    } else if (::fstatat(w.dir.get(), path.last.c_str(), &s, 0) != 0) {
      const int err = errno;
      fail(st, err == ENOENT ? OpenStatus::kFileNotFound : OpenStatus::kOther, err);
    } else if (S_ISDIR(s.st_mode)) {
      fail(st, OpenStatus::kIsDirectory, EISDIR);
    } else if (!S_ISREG(s.st_mode)) {
      fail(st, OpenStatus::kNotAFile, ENODEV);
    }
  }
  return w;
}

class FdReader final : public FileReader {
 public:
  explicit FdReader(UniqueFd fd) : fd_(std::move(fd)) {}
  long read(std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::read(fd_.get(), into.data(), into.size());
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

 private:
  UniqueFd fd_;
};

}  // namespace

OpenStatus RealDisk::look(const std::string& cwd, const std::string& name) {
  OpenStatus st;
  lookAt(cwd, name, st);
  return st;
}

Disk::Opened RealDisk::open(const std::string& cwd, const std::string& name) {
  Opened result;
  OpenStatus& st = result.status;
  // Looked at before it is opened: opening a FIFO would wait for a writer.
  Walk w = lookAt(cwd, name, st);
  if (st.kind != OpenStatus::kOk) return result;
  const std::string last = DiskPath(name).last;
  UniqueFd fd(::openat(w.dir.get(), last.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    const int err = errno;
    fail(st, err == ENOENT   ? OpenStatus::kFileNotFound
             : err == EISDIR ? OpenStatus::kIsDirectory
             : err == ENXIO  ? OpenStatus::kNotAFile
                             : OpenStatus::kOther,
         err);
    return result;
  }
  // The name may have changed meanwhile: what was opened decides.
  struct stat s;
  if (::fstat(fd.get(), &s) != 0 || !S_ISREG(s.st_mode)) {
    fail(st, S_ISDIR(s.st_mode) ? OpenStatus::kIsDirectory : OpenStatus::kNotAFile, ENODEV);
    return result;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  result.reader = std::make_unique<FdReader>(std::move(fd));
  return result;
}

}  // namespace pc
