// Names, devices, opening and line reading for the exam's vocabulary file.
#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"

namespace pc {

std::string resolvePath(const std::string& cwd, const std::string& name) {
  std::string full = (!name.empty() && name[0] == '/') ? name : cwd + "/" + name;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool isDeviceFile(const std::string& cwd, const std::string& name) {
  if (name.empty()) return false;
  std::string path = cp437ToUtf8(name[0] == '/' ? name : cwd + "/" + name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
}

OpenStatus TextFile::open(const std::string& path) {
  close();
  std::string p = cp437ToUtf8(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      std::string dir = p.substr(0, p.rfind('/') + 1);
      struct stat st;
      bool dirOk = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      if (err == ENOTDIR || !dirOk) return {OpenStatus::kPathNotFound, err};
      return {OpenStatus::kFileNotFound, err};
    }
    if (err == EISDIR) return {OpenStatus::kIsDirectory, err};
    return {OpenStatus::kOther, err};
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {OpenStatus::kIsDirectory, EISDIR};
  }
  fd_ = fd;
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
  }
  return {};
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
    if (line.size() < max)
      line.append(reinterpret_cast<const char*>(&buf_[pos_]), std::min(end - pos_, max - line.size()));
    pos_ = end;
    if (pos_ >= buf_.size()) continue;
    const std::uint8_t b = buf_[pos_];
    if (b >= 0x80) {
      decideEncoding();
      continue;
    }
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
