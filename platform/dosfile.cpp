// Names, devices, opening and line reading for the exam's vocabulary file.
#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

  // Look at the head of the file to tell its encoding.
  std::vector<std::uint8_t> head;
  while (head.size() < kSniffBytes) {
    std::uint8_t chunk[kBufferBytes];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fileEnded_ = true;
      break;
    }
    head.insert(head.end(), chunk, chunk + n);
  }
  enc_ = Encoding::kCp437;
  std::size_t skip = 0;
  if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    enc_ = Encoding::kUtf8, skip = 3;
  } else if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
    enc_ = Encoding::kUtf16Le, skip = 2;
  } else if (head.size() >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
    enc_ = Encoding::kUtf16Be, skip = 2;
  } else {
    Utf8Decoder dec;
    bool valid = true, multi = false;
    for (std::uint8_t b : head) {
      char32_t cp;
      auto r = dec.feed(b, cp);
      if (r == Utf8Decoder::Result::kInvalid) {
        valid = false;
        break;
      }
      if (r == Utf8Decoder::Result::kChar && cp >= 0x80) multi = true;
    }
    // A sequence cut by the end of the looked-at bytes is fine when the file goes on.
    if (dec.midSequence() && fileEnded_) valid = false;
    if (valid && multi) enc_ = Encoding::kUtf8;
  }
  buf_.assign(head.begin() + static_cast<std::ptrdiff_t>(skip), head.end());
  return {};
}

void TextFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TextFile::rawByte() {
  if (pos_ >= buf_.size()) {
    if (fileEnded_ || fd_ < 0) return -1;
    buf_.resize(kBufferBytes);
    ssize_t n;
    do n = ::read(fd_, buf_.data(), kBufferBytes);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      fileEnded_ = true;
      buf_.clear();
      return -1;
    }
    buf_.resize(static_cast<std::size_t>(n));
    pos_ = 0;
  }
  return buf_[pos_++];
}

int TextFile::decodeChar() {
  switch (enc_) {
    case Encoding::kCp437:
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
  if (enc_ == Encoding::kCp437) {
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

bool TextFile::atEnd() { return peekChar() < 0; }

std::string TextFile::readLine(std::size_t max) {
  std::string line;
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
