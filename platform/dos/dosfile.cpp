// Names, devices, opening and reading for the exam's vocabulary file; the bytes read are
// decoded in textdecode.cpp.
#include "platform/dos/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/text/codepage.h"

namespace pc {

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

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

std::string joinUnder(const std::string& dir, const std::string& rest) {
  if (rest.empty()) return dir;
  return dir == "/" ? dir + rest : dir + "/" + rest;
}

// A name walked component by component from its starting directory, the way the system resolves
// it (links followed, ".." taken from the directory actually reached), with no limit on its
// length. Ends at the directory that holds the last component.
struct Walk {
  UniqueFd dir;              // the directory reached
  std::string last;          // the last component; empty when the name names a directory
  OpenStatus failure;        // kOk, or why the walk stopped
  std::string fullDir;       // full name of `dir`, or the best available (see OpenStatus)
};

Walk walk(const std::string& cwd, const std::string& name) {
  Walk w;
  const bool absolute = !name.empty() && name[0] == '/';
  std::vector<std::string> parts;
  for (std::size_t i = 0; i <= name.size();) {
    std::size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    if (j > i) parts.push_back(name.substr(i, j - i));
    i = j + 1;
  }
  // A name ending in "/", ".", ".." names a directory: every component is walked into.
  const bool namesDir = name.empty() || name.back() == '/' || parts.empty() || parts.back() == "." ||
                        parts.back() == "..";
  const std::size_t dirParts = namesDir ? parts.size() : parts.size() - 1;
  if (!namesDir) w.last = parts.back();

  const char* start = absolute ? "/" : cwd.empty() ? "." : cwd.c_str();
  w.dir = UniqueFd(::open(start, O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::string startName = w.dir.valid() ? nameOf(w.dir.get()) : std::string();
  std::size_t done = 0;
  int err = w.dir.valid() ? 0 : errno;
  while (done < dirParts && !err) {
    UniqueFd next(::openat(w.dir.get(), parts[done].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.valid()) {
      err = errno;
    } else {
      w.dir = std::move(next);
      ++done;
    }
  }
  // Full names: the directory reached and the rest as given; failing that, the starting
  // directory and the whole name as given; failing that, the name as given.
  auto joined = [&](std::size_t from) {
    std::string t;
    for (std::size_t i = from; i < dirParts; ++i) t += (t.empty() ? "" : "/") + parts[i];
    return t;
  };
  const std::string reached = done > 0 ? nameOf(w.dir.get()) : startName;
  if (!reached.empty())
    w.fullDir = joinUnder(reached, joined(done));
  else if (!startName.empty())
    w.fullDir = joinUnder(startName, joined(0));
  else
    w.fullDir = absolute ? "/" + joined(0) : joined(0);
  if (err) {
    w.failure.kind = (err == ENOENT || err == ENOTDIR) ? OpenStatus::kPathNotFound : OpenStatus::kOther;
    w.failure.sysErrno = err;
  }
  return w;
}

void nameResult(OpenStatus& st, const Walk& w, const std::string& name) {
  if (name.empty()) {  // nothing to resolve: the name as given
    st.fullName = st.dirName = "";
    return;
  }
  st.dirName = w.fullDir.empty() ? std::string() : (w.fullDir == "/" ? "/" : w.fullDir + "/");
  st.fullName = w.last.empty() ? w.fullDir : st.dirName + w.last;
}

bool isFileOrDirectory(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

}  // namespace

bool isDeviceFile(const std::string& cwd, const std::string& name) {
  if (name.empty()) return false;
  Walk w = walk(cwd, name);
  if (w.failure.kind != OpenStatus::kOk) return false;
  struct stat st;
  const int rc = w.last.empty() ? ::fstat(w.dir.get(), &st) : ::fstatat(w.dir.get(), w.last.c_str(), &st, 0);
  return rc == 0 && !isFileOrDirectory(st.st_mode);
}

OpenStatus TextFile::open(const std::string& cwd, const std::string& name) {
  close();
  TextDecodeOptions options;
  options.maxLine = maxLine_;
  options.unicodeLines = unicodeLines_;
  decoder_ = TextDecoder(options);
  OpenStatus result;
  Walk w = walk(cwd, name);
  nameResult(result, w, name);
  auto fail = [&](OpenStatus::Kind kind, int err) {
    result.kind = kind;
    result.sysErrno = err;
    return result;
  };
  if (name.empty()) return fail(OpenStatus::kFileNotFound, ENOENT);
  if (w.failure.kind != OpenStatus::kOk) return fail(w.failure.kind, w.failure.sysErrno);
  if (w.last.empty()) return fail(OpenStatus::kIsDirectory, EISDIR);
  // Looked at before it is opened: opening a FIFO would wait for a writer.
  struct stat st;
  if (::fstatat(w.dir.get(), w.last.c_str(), &st, 0) != 0) {
    const int err = errno;
    return fail(err == ENOENT ? OpenStatus::kFileNotFound : OpenStatus::kOther, err);
  }
  if (S_ISDIR(st.st_mode)) return fail(OpenStatus::kIsDirectory, EISDIR);
  if (!S_ISREG(st.st_mode)) return fail(OpenStatus::kNotAFile, ENODEV);
  UniqueFd fd(::openat(w.dir.get(), w.last.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    const int err = errno;
    if (err == ENOENT) return fail(OpenStatus::kFileNotFound, err);
    if (err == EISDIR) return fail(OpenStatus::kIsDirectory, err);
    if (err == ENXIO) return fail(OpenStatus::kNotAFile, err);
    return fail(OpenStatus::kOther, err);
  }
  // The name may have changed meanwhile: what was opened decides.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(S_ISDIR(st.st_mode) ? OpenStatus::kIsDirectory : OpenStatus::kNotAFile, ENODEV);
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  fd_ = std::move(fd);
  return result;
}

bool TextFile::lineReady() {
  while (!decoder_.hasLine() && !decoder_.done()) {
    std::uint8_t chunk[kBufferBytes];
    const ssize_t n = fd_.valid() ? ::read(fd_.get(), chunk, sizeof chunk) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      decoder_.finish();
    else
      decoder_.feed(std::span(chunk, static_cast<std::size_t>(n)));
  }
  return decoder_.hasLine();
}

std::string TextFile::readLine() {
  if (!lineReady()) return {};
  return *decoder_.takeLine();
}

std::u32string TextFile::readUnicodeLine() {
  if (!lineReady()) return {};
  return *decoder_.takeUnicodeLine();
}

}  // namespace pc
