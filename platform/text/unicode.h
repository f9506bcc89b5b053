// Unicode at the edges of the system, with no code page in sight: UTF-8 in both directions,
// combining accents, and whether the system's character set reads as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

inline bool isCombiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// Appends the UTF-8 encoding of cp.
void appendUtf8(std::string& out, char32_t cp);

// Incremental UTF-8 decoder: feed bytes one at a time.
class Utf8Decoder {
 public:
  enum class Result { kNeedMore, kChar, kInvalid };
  Result feed(std::uint8_t byte, char32_t& out);
  bool midSequence() const { return need_ != 0; }

 private:
  char32_t acc_ = 0;
  int need_ = 0;
  char32_t min_ = 0;
};

// Whether a locale's character set (nl_langinfo(CODESET)) is read as UTF-8: UTF-8 itself, and the
// plain ASCII of the C and POSIX locales under any of its names.
bool readsAsUtf8(std::string_view codeset);

}  // namespace pc
