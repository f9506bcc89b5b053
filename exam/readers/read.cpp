// The reader of each format. The page's program has its own (hosts/web/web_read.cpp): it hands
// the file to these same readers in a module of their own, loaded when a file needs one.
#include "exam/readers/readers.h"

namespace exam::readers {

Words read(Format format, std::span<const std::uint8_t> bytes, std::string_view name) {
  switch (format) {
    case Format::kDelimited: return readDelimited(bytes, name);
    case Format::kKvtml: return readKvtml(bytes);
    case Format::kPackage: return readPackage(bytes);
    case Format::kVocabulary: break;
  }
  return {};
}

}  // namespace exam::readers
