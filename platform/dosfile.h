// The DOS file services the exam needs, on today's file system: resolving a name to its full
// form, telling devices apart, opening with an error classification, and reading text lines.
// Text files may be CP437 (as written on the PC), UTF-8 or UTF-16; lines come out as CP437.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// The name made absolute against cwd, with "." and ".." resolved; letters unchanged.
std::string resolvePath(const std::string& cwd, const std::string& name);
// The name (relative to cwd unless absolute) is a character or block device.
bool isDeviceFile(const std::string& cwd, const std::string& name);

struct OpenStatus {
  enum Kind { kOk, kFileNotFound, kPathNotFound, kIsDirectory, kOther } kind = kOk;
  int sysErrno = 0;
};

class TextFile {
 public:
  enum class Encoding { kUndecided, kCp437, kUtf8, kUtf16Le, kUtf16Be };
  static constexpr std::size_t kBufferBytes = 2048;  // the read buffer
  // Bytes looked at, from the first byte above 127, to tell UTF-8 from CP437.
  static constexpr std::size_t kSniffBytes = 1 << 20;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { close(); }

  OpenStatus open(const std::string& path);  // absolute path, CP437
  // No character is left before the end of the file (or an end-of-file mark, code 26).
  bool atEnd();
  // Reads one line: ended by CR, LF or CR LF. At most `max` characters are kept; the rest of a
  // longer line is passed over.
  std::string readLine(std::size_t max = 255);
  void close();

 private:
  bool fill(std::size_t want);  // reads until `want` bytes are buffered after pos_, or the end
  void decideEncoding();
  // The next characters are single bytes (CP437, or not yet known to be anything else) and
  // nothing was peeked: refills the buffer if it is used up.
  bool singleBytePath();
  int rawByte();      // next byte of the file, -1 at its end
  int decodeChar();   // next character as Unicode (CP437 files: as CP437 code), -1 at end
  int nextChar();     // next CP437 code with accents composed, -1 at end
  int peekChar();

  int fd_ = -1;
  Encoding enc_ = Encoding::kCp437;
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0;
  bool fileEnded_ = false;
  bool ended_ = false;   // an end-of-file mark was met
  int peeked_ = -2;      // -2: nothing peeked
  int pendingRaw_ = -2;  // a decoded character held back while looking for a combining mark
};

}  // namespace pc
