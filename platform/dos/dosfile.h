// The DOS file services the exam needs, on the machine's disk (disk.h): opening a name with an
// error classification and the full name the system resolved it to, telling devices apart, and
// reading text lines. Names here are the system's own bytes (as typed on the command line), not
// CP437: the disk resolves them ("..", links, any length), and the full name of a message is the
// one it resolved. Text files are read as lines of CP437 (see textdecode.h for the encodings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/disk.h"
#include "platform/text/textdecode.h"

namespace pc {

// Names are looked up from the directory cwd on the disk (see disk.h).

// The name exists and is neither a regular file nor a directory: a device, a FIFO or a socket.
bool isDeviceFile(Disk& disk, const std::string& cwd, const std::string& name);

// A text file read line by line. The bytes are read as the lines are asked for (a large file is
// read only as far as its lines are wanted) and decoded by TextDecoder (textdecode.h).
class TextFile {
 public:
  static constexpr std::size_t kBufferBytes = 2048;  // bytes asked of the system at a time

  // Lines keep at most maxLine characters; the rest of a longer line is passed over.
  // With unicodeLines, lines are read as characters (readUnicodeLine; TextDecodeOptions).
  explicit TextFile(std::size_t maxLine = 255, bool unicodeLines = false)
      : maxLine_(maxLine), unicodeLines_(unicodeLines) {}

  // Opens the file `name` on the disk (relative to cwd unless it begins with "/") for reading.
  OpenStatus open(Disk& disk, const std::string& cwd, const std::string& name);
  // No line is left before the end of the file (or an end-of-file mark).
  bool atEnd() { return !lineReady(); }
  // Reads one line: ended by CR, LF or CR LF; empty at the end.
  std::string readLine();
  std::u32string readUnicodeLine();
  // How the bytes read so far are read (kSingleByte: the lines' characters are codes of the PC's
  // code page).
  TextEncoding encoding() const { return decoder_.encoding(); }
  // For text that is not UTF-8: the 8-bit set it is read in, and whether that was a sure guess.
  const EightBitGuess& eightBit() const { return decoder_.eightBit(); }
  void close() { reader_.reset(); }

  // The file's bytes themselves, for readers of other formats. Before any line is read:
  // head(n) reads ahead until it holds n bytes (or the file ends) and gives the bytes held; the
  // lines read later are the same as without it. readAll reads the rest: false (with `all` as
  // far as it got) when the file holds more than `limit` bytes or a read fails.
  const std::vector<std::uint8_t>& head(std::size_t n);
  bool readAll(std::vector<std::uint8_t>& all, std::size_t limit);

 private:
  bool lineReady();  // reads until the decoder has a line or the text is done

  std::size_t maxLine_;
  bool unicodeLines_;
  std::unique_ptr<FileReader> reader_;
  TextDecoder decoder_;
  std::vector<std::uint8_t> head_;  // bytes read ahead, not yet given to the decoder
  bool headEnded_ = false;          // the file ended while reading ahead
};

}  // namespace pc
