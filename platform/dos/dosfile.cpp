// Devices, opening and reading for the exam's vocabulary file; the names are resolved by the disk
// (disk.h) and the bytes read are decoded in textdecode.cpp.
#include "platform/dos/dosfile.h"

namespace pc {

bool isDeviceFile(Disk& disk, const std::string& cwd, const std::string& name) {
  return !name.empty() && disk.look(cwd, name).kind == OpenStatus::kNotAFile;
}

// The decoder is made anew so that the line settings in force now apply to this file. When nothing
// was opened, reader_ is null and the reads below take that as the end of the file.
OpenStatus TextFile::open(Disk& disk, const std::string& cwd, const std::string& name) {
  close();
  TextDecodeOptions options;
  options.maxLine = maxLine_;
  options.unicodeLines = unicodeLines_;
  decoder_ = TextDecoder(options);
  head_.clear();
  headEnded_ = false;
  Disk::Opened opened = disk.open(cwd, name);
  reader_ = std::move(opened.reader);
  return opened.status;
}

// Looks ahead without losing bytes: they stay in head_ until lineReady decodes them. Whole chunks
// are kept, so the result can be longer than n; it is shorter when the file ends or a read fails
// first.
const std::vector<std::uint8_t>& TextFile::head(std::size_t n) {
  while (head_.size() < n && !headEnded_) {
    std::uint8_t chunk[kBufferBytes];
    const long got = reader_ ? reader_->read(chunk) : 0;
    if (got <= 0)
      headEnded_ = true;
    else
      head_.insert(head_.end(), chunk, chunk + got);
  }
  return head_;
}

// Begins with what head() already took from the reader. A file of exactly limit bytes passes; one
// byte more gives false.
bool TextFile::readAll(std::vector<std::uint8_t>& all, std::size_t limit) {
  all = head_;
  if (all.size() > limit) return false;
  if (headEnded_) return true;
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    const long got = reader_ ? reader_->read(chunk) : 0;
    if (got < 0) return false;
    if (got == 0) return true;
    if (all.size() + static_cast<std::size_t>(got) > limit) return false;
    all.insert(all.end(), chunk.begin(), chunk.begin() + got);
  }
}

bool TextFile::lineReady() {
  // These bytes came before those still in the reader, so they are decoded first.
  if (!head_.empty()) {
    decoder_.feed(std::span<const std::uint8_t>(head_));
    head_.clear();
    head_.shrink_to_fit();
  }
  if (headEnded_ && !decoder_.done()) decoder_.finish();
  while (!decoder_.hasLine() && !decoder_.done()) {
    std::uint8_t chunk[kBufferBytes];
    const long n = reader_ ? reader_->read(chunk) : 0;
    if (n <= 0)
      decoder_.finish();
    else
      decoder_.feed(std::span(chunk, static_cast<std::size_t>(n)));
  }
  return decoder_.hasLine();
}

// An empty string is either a blank line or the end; lineReady tells which.
std::string TextFile::readLine() {
  if (!lineReady()) return {};
  return *decoder_.takeLine();
}

std::u32string TextFile::readUnicodeLine() {
  if (!lineReady()) return {};
  return *decoder_.takeUnicodeLine();
}

}  // namespace pc
