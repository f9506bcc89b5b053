// Which reader a file goes to: by its content, the extension only a hint.
#include <algorithm>
#include <string_view>

#include "exam/readers/readers.h"

namespace exam::readers {

const char* formatPhrase(Format format) {
  switch (format) {
    case Format::kDelimited: return "holds delimited text";
    case Format::kKvtml: return "is a KVTML document";
    case Format::kPackage: return "is a card package";
    case Format::kVocabulary: break;
  }
  return "";
}

Format detect(std::span<const std::uint8_t> head, std::string_view name) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  const std::string ext = extensionOf(name);
  // A zip archive (its first entry, or an empty one).
  if (text.starts_with("PK\x03\x04") || text.starts_with(std::string_view("PK\x05\x06", 4)) || ext == "apkg" ||
      ext == "colpkg")
    return Format::kPackage;
  // XML whose root is <kvtml>.
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  if (text.substr(at).starts_with("<") && (text.find("<kvtml") != std::string_view::npos || ext == "kvtml"))
    return Format::kKvtml;
  if (looksDelimited(head, name, head.size() < kDetectBytes)) return Format::kDelimited;
  return Format::kVocabulary;
}

}  // namespace exam::readers
