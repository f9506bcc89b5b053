// The DOS file services the exam needs, on today's file system: opening a name with an error
// classification and the full name the system resolved it to, telling devices apart, and reading
// text lines. Names here are the system's own bytes (as typed on the command line), not CP437:
// the system resolves them ("..", links, any length), and the full name of a message is the one
// it resolved. Text files may be CP437 (as written on the PC), UTF-8 or UTF-16, with or without a
// byte-order mark; lines come out as CP437.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Names are looked up from the directory cwd (system bytes; empty: the process's own current
// directory, even when it has no name any more or a name longer than PATH_MAX).

// The name exists and is neither a regular file nor a directory: a device, a FIFO or a socket.
bool isDeviceFile(const std::string& cwd, const std::string& name);

struct OpenStatus {
  // kNotAFile: a device, FIFO or socket (never opened for reading).
  enum Kind { kOk, kFileNotFound, kPathNotFound, kIsDirectory, kNotAFile, kOther } kind = kOk;
  int sysErrno = 0;
  // The name as the system resolved it: the full name of the directory reached, then the rest
  // of the name as given. Where the directory has no name (deleted, or too long to name), the
  // full name of the starting directory and the name as given, or else the name as given.
  std::string fullName;
  std::string dirName;  // the directory part of fullName, with its closing "/"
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

  // Opens the file `name` (relative to cwd unless it begins with "/") for reading.
  OpenStatus open(const std::string& cwd, const std::string& name);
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
