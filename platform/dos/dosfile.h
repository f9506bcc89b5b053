// The DOS file services the exam needs, on today's file system: opening a name with an error
// classification and the full name the system resolved it to, telling devices apart, and reading
// text lines. Names here are the system's own bytes (as typed on the command line), not CP437:
// the system resolves them ("..", links, any length), and the full name of a message is the one
// it resolved. Text files are read as lines of CP437 (see textdecode.h for the encodings).
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/text/textdecode.h"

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
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

// A text file read line by line. The bytes are read as the lines are asked for (a large file is
// read only as far as its lines are wanted) and decoded by TextDecoder (textdecode.h).
class TextFile {
 public:
  static constexpr std::size_t kBufferBytes = 2048;  // bytes asked of the system at a time

  // Lines keep at most maxLine characters; the rest of a longer line is passed over.
  // With unicodeLines, lines are read as characters (readUnicodeLine; TextDecodeOptions).
  explicit TextFile(std::size_t maxLine = 255, bool unicodeLines = false)
      : maxLine_(maxLine), unicodeLines_(unicodeLines) {}

  // Opens the file `name` (relative to cwd unless it begins with "/") for reading.
  OpenStatus open(const std::string& cwd, const std::string& name);
  // No line is left before the end of the file (or an end-of-file mark).
  bool atEnd() { return !lineReady(); }
  // Reads one line: ended by CR, LF or CR LF; empty at the end.
  std::string readLine();
  std::u32string readUnicodeLine();
  // How the bytes read so far are read (kSingleByte: the lines' characters are codes of the PC's
  // code page).
  TextEncoding encoding() const { return decoder_.encoding(); }
  void close() { fd_.reset(); }

 private:
  bool lineReady();  // reads until the decoder has a line or the text is done

  std::size_t maxLine_;
  bool unicodeLines_;
  UniqueFd fd_;
  TextDecoder decoder_;
};

}  // namespace pc
