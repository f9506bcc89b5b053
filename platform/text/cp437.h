// Code page 437: the character set inside both programs, and its conversion to and from Unicode
// at the edges (terminal, standard output, keyboard, vocabulary files written as UTF-8 or UTF-16).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Unicode form of each CP437 code; code 0 maps to U+0000 (shown as an empty cell).
extern const std::array<char32_t, 256> kCp437ToUnicode;
// The 8x8 font: one byte per pixel row, top first, highest bit leftmost.
extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;
// The 8x16 font of the text screen drawn as pixels (see pixels.h), in the same layout.
extern const std::array<std::array<std::uint8_t, 16>, 256> kFont8x16;

// The CP437 code of a Unicode character, or -1 when code page 437 has none. Control characters
// U+0000..U+001F and U+007F map to themselves.
int unicodeToCp437(char32_t cp);

// Combines a base letter and a combining accent (U+0300..U+036F) into one precomposed character,
// or returns 0 when no such character exists.
char32_t composeAccent(char32_t base, char32_t combining);
inline bool isCombiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// Appends the UTF-8 encoding of cp.
void appendUtf8(std::string& out, char32_t cp);

// CP437 text as UTF-8. Control codes stay control codes (the terminal acts on them) unless
// `glyphs` is set, in which case every code becomes its picture (as on the PC's screen).
std::string cp437ToUtf8(std::string_view cp437, bool glyphs = false);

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

// UTF-8 text (keyboard or command line) to CP437; characters without a CP437 form become '?'.
std::string utf8ToCp437(std::string_view utf8);

// Text from the system (command line, file names) to CP437: read in the character set of the
// locale in force, where the C and POSIX locales count as UTF-8; "?" as in utf8ToCp437.
std::string systemToCp437(std::string_view text);
// Whether a locale's character set (nl_langinfo(CODESET)) is read as UTF-8: UTF-8 itself, and the
// plain ASCII of the C and POSIX locales under any of its names.
bool readsAsUtf8(std::string_view codeset);

}  // namespace pc
