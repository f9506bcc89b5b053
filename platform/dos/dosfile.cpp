// Devices, opening and reading for the exam's vocabulary file; the names are resolved by the disk
// (disk.h) and the bytes read are decoded in textdecode.cpp.
#include "platform/dos/dosfile.h"

namespace pc {

bool isDeviceFile(Disk& disk, const std::string& cwd, const std::string& name) {
  return !name.empty() && disk.look(cwd, name).kind == OpenStatus::kNotAFile;
}

OpenStatus TextFile::open(Disk& disk, const std::string& cwd, const std::string& name) {
  close();
  TextDecodeOptions options;
  options.maxLine = maxLine_;
  options.unicodeLines = unicodeLines_;
  decoder_ = TextDecoder(options);
  Disk::Opened opened = disk.open(cwd, name);
  reader_ = std::move(opened.reader);
  return opened.status;
}

bool TextFile::lineReady() {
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

std::string TextFile::readLine() {
  if (!lineReady()) return {};
  return *decoder_.takeLine();
}

std::u32string TextFile::readUnicodeLine() {
  if (!lineReady()) return {};
  return *decoder_.takeUnicodeLine();
}

}  // namespace pc
