// Names, devices, opening and line reading for the exam's vocabulary file.
#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"

namespace pc {

namespace {

// An owned file descriptor.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd, o.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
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

std::string joinUnder(const std::string& dir, const std::string& rest) {
  if (rest.empty()) return dir;
  return dir == "/" ? dir + rest : dir + "/" + rest;
}

// A name walked component by component from its starting directory, the way the system resolves
// it (links followed, ".." taken from the directory actually reached), with no limit on its
// length. Ends at the directory that holds the last component.
struct Walk {
  Fd dir;                    // the directory reached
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
  w.dir = Fd(::open(start, O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::string startName = w.dir.fd >= 0 ? nameOf(w.dir.fd) : std::string();
  std::size_t done = 0;
  int err = w.dir.fd < 0 ? errno : 0;
  while (done < dirParts && !err) {
    Fd next(::openat(w.dir.fd, parts[done].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (next.fd < 0) {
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
  const std::string reached = done > 0 ? nameOf(w.dir.fd) : startName;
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
  const int rc = w.last.empty() ? ::fstat(w.dir.fd, &st) : ::fstatat(w.dir.fd, w.last.c_str(), &st, 0);
  return rc == 0 && !isFileOrDirectory(st.st_mode);
}

OpenStatus TextFile::open(const std::string& cwd, const std::string& name) {
  close();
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
  if (::fstatat(w.dir.fd, w.last.c_str(), &st, 0) != 0) {
    const int err = errno;
    return fail(err == ENOENT ? OpenStatus::kFileNotFound : OpenStatus::kOther, err);
  }
  if (S_ISDIR(st.st_mode)) return fail(OpenStatus::kIsDirectory, EISDIR);
  if (!S_ISREG(st.st_mode)) return fail(OpenStatus::kNotAFile, ENODEV);
  Fd fd(::openat(w.dir.fd, w.last.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.fd < 0) {
    const int err = errno;
    if (err == ENOENT) return fail(OpenStatus::kFileNotFound, err);
    if (err == EISDIR) return fail(OpenStatus::kIsDirectory, err);
    if (err == ENXIO) return fail(OpenStatus::kNotAFile, err);
    return fail(OpenStatus::kOther, err);
  }
  // The name may have changed meanwhile: what was opened decides.
  if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return fail(S_ISDIR(st.st_mode) ? OpenStatus::kIsDirectory : OpenStatus::kNotAFile, ENODEV);
  ::fcntl(fd.fd, F_SETFL, ::fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd.fd;
  fd.fd = -1;
  buf_.clear();
  pos_ = 0;
  fileEnded_ = ended_ = false;
  peeked_ = pendingRaw_ = -2;

  // A byte-order mark decides the encoding at once; otherwise it is decided at the first byte
  // above 127 (up to there CP437 and UTF-8 read the same), so a plain ASCII file, however large,
  // is never looked at beyond what the loader reads.
  enc_ = Encoding::kUndecided;
  fill(3);
  if (buf_.size() >= 3 && buf_[0] == 0xEF && buf_[1] == 0xBB && buf_[2] == 0xBF) {
    enc_ = Encoding::kUtf8, pos_ = 3;
  } else if (buf_.size() >= 2 && buf_[0] == 0xFF && buf_[1] == 0xFE) {
    enc_ = Encoding::kUtf16Le, pos_ = 2;
  } else if (buf_.size() >= 2 && buf_[0] == 0xFE && buf_[1] == 0xFF) {
    enc_ = Encoding::kUtf16Be, pos_ = 2;
  } else {
    // UTF-16 without a byte-order mark: the first lines have a NUL in every second byte (the
    // high byte of each Latin letter, blank and line end) and none in the others.
    const std::size_t n = std::min<std::size_t>(buf_.size(), 512) & ~std::size_t{1};
    std::size_t zeroEven = 0, zeroOdd = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (buf_[i] == 0) ++(i % 2 ? zeroOdd : zeroEven);
    if (n >= 4 && zeroEven == 0 && zeroOdd * 4 >= n) enc_ = Encoding::kUtf16Le;
    if (n >= 4 && zeroOdd == 0 && zeroEven * 4 >= n) enc_ = Encoding::kUtf16Be;
  }
  return result;
}

bool TextFile::fill(std::size_t want) {
  while (buf_.size() - pos_ < want && !fileEnded_) {
    std::uint8_t chunk[kBufferBytes];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fileEnded_ = true;
      break;
    }
    buf_.insert(buf_.end(), chunk, chunk + n);
  }
  return buf_.size() - pos_ >= want;
}

void TextFile::decideEncoding() {
  // Valid UTF-8 from here on (as far as looked) with this byte starting a multi-byte character.
  fill(kSniffBytes);
  Utf8Decoder dec;
  bool valid = true;
  for (std::size_t i = pos_; i < buf_.size() && valid; ++i) {
    char32_t cp;
    valid = dec.feed(buf_[i], cp) != Utf8Decoder::Result::kInvalid;
  }
  // A sequence cut off by the end of what was looked at is fine when the file goes on.
  if (dec.midSequence() && fileEnded_) valid = false;
  enc_ = valid ? Encoding::kUtf8 : Encoding::kCp437;
}

void TextFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TextFile::rawByte() {
  if (pos_ >= buf_.size()) {
    buf_.clear();
    pos_ = 0;
    if (fd_ < 0 || !fill(1)) return -1;
  }
  return buf_[pos_++];
}

int TextFile::decodeChar() {
  switch (enc_) {
    case Encoding::kCp437:
    case Encoding::kUndecided:
      return rawByte();
    case Encoding::kUtf8: {
      Utf8Decoder dec;
      for (;;) {
        int b = rawByte();
        if (b < 0) return dec.midSequence() ? '?' : -1;
        char32_t cp;
        auto r = dec.feed(static_cast<std::uint8_t>(b), cp);
        if (r == Utf8Decoder::Result::kChar) return static_cast<int>(cp);
        if (r == Utf8Decoder::Result::kInvalid) return '?';
      }
    }
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      auto unit = [&]() -> int {
        int a = rawByte();
        if (a < 0) return -1;
        int b = rawByte();
        if (b < 0) return -1;
        return enc_ == Encoding::kUtf16Le ? (a | b << 8) : (a << 8 | b);
      };
      int u = unit();
      if (u < 0) return -1;
      if (u >= 0xD800 && u <= 0xDBFF) {
        int lo = unit();
        if (lo >= 0xDC00 && lo <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        return '?';
      }
      if (u >= 0xDC00 && u <= 0xDFFF) return '?';
      return u;
    }
  }
  return -1;
}

int TextFile::nextChar() {
  if (ended_) return -1;
  if (enc_ == Encoding::kUndecided) {
    if (pos_ >= buf_.size()) {
      buf_.clear();
      pos_ = 0;
      fill(1);
    }
    if (pos_ < buf_.size() && buf_[pos_] >= 0x80) decideEncoding();
  }
  if (enc_ == Encoding::kCp437 || enc_ == Encoding::kUndecided) {
    int c = rawByte();
    if (c == 26) ended_ = true;
    return c == 26 ? -1 : c;
  }
  int cp = pendingRaw_ != -2 ? pendingRaw_ : decodeChar();
  pendingRaw_ = -2;
  if (cp < 0 || cp == 26) {
    if (cp == 26) ended_ = true;
    return -1;
  }
  // Compose a following combining accent into the letter.
  int next = decodeChar();
  while (next >= 0 && isCombiningMark(static_cast<char32_t>(next))) {
    char32_t c = composeAccent(static_cast<char32_t>(cp), static_cast<char32_t>(next));
    if (!c) break;
    cp = static_cast<int>(c);
    next = decodeChar();
  }
  pendingRaw_ = next < 0 ? -2 : next;
  int code = unicodeToCp437(static_cast<char32_t>(cp));
  return code < 0 ? '?' : code;
}

int TextFile::peekChar() {
  if (peeked_ == -2) peeked_ = nextChar();
  return peeked_;
}

bool TextFile::singleBytePath() {
  if (peeked_ != -2 || ended_ || (enc_ != Encoding::kCp437 && enc_ != Encoding::kUndecided)) return false;
  if (pos_ >= buf_.size()) {
    buf_.clear();
    pos_ = 0;
    if (fd_ >= 0) fill(1);
  }
  return true;
}

bool TextFile::atEnd() {
  if (singleBytePath()) return pos_ >= buf_.size() || buf_[pos_] == 26;
  return peekChar() < 0;
}

std::string TextFile::readLine(std::size_t max) {
  std::string line;
  // Single-byte text is scanned straight from the buffer.
  while (singleBytePath()) {
    if (pos_ >= buf_.size()) {
      peeked_ = -1;
      return line;
    }
    // The run of ordinary bytes up to the next line end, end mark or undecided high byte.
    const bool undecided = enc_ == Encoding::kUndecided;
    std::size_t end = pos_;
    while (end < buf_.size()) {
      const std::uint8_t c = buf_[end];
      if (c == '\r' || c == '\n' || c == 26 || (undecided && c >= 0x80)) break;
      ++end;
    }
    // A high byte that decides the encoding may be a combining accent of the letter before it:
    // that letter is read again once the encoding is known.
    const bool deciding = undecided && end < buf_.size() && buf_[end] >= 0x80;
    if (deciding && end > pos_) --end;
    if (line.size() < max)
      line.append(reinterpret_cast<const char*>(&buf_[pos_]), std::min(end - pos_, max - line.size()));
    pos_ = end;
    if (deciding) {
      decideEncoding();
      continue;
    }
    if (pos_ >= buf_.size()) continue;
    const std::uint8_t b = buf_[pos_];
    ++pos_;
    if (b == 26) {
      ended_ = true;
      return line;
    }
    if (b == '\n') return line;
    if (b == '\r' && singleBytePath() && pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
    return line;
  }
  for (;;) {
    int c = peekChar();
    peeked_ = -2;
    if (c < 0) {
      peeked_ = -1;
      return line;
    }
    if (c == '\r') {
      if (peekChar() == '\n') peeked_ = -2;
      return line;
    }
    if (c == '\n') return line;
    if (line.size() < max) line += static_cast<char>(c);
  }
}

}  // namespace pc
