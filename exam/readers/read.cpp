// The reader of each format. The page's program has its own (hosts/web/web_read.cpp): it hands
// the file to these same readers in a module of their own, loaded when a file needs one.
#include "exam/readers/readers.h"

namespace exam::readers {

Words read(Format format, std::span<const std::uint8_t> bytes, std::string_view name, std::size_t pairsWanted) {
  switch (format) {
    case Format::kDelimited: return readDelimited(bytes, name, pairsWanted);
    case Format::kKvtml: return readKvtml(bytes);
    case Format::kPackage: return readPackage(bytes, pairsWanted);
    case Format::kVocabulary: break;
  }
  return {};
}

}  // namespace exam::readers
