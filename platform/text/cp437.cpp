// Conversions between code page 437 and Unicode.
#include "platform/text/cp437.h"

#include "platform/text/codepage.h"

namespace pc {
namespace {

// Converts between code page 437 and Unicode, mostly by handing the work to the CodePage object
// for 437. What is done here is the UTF-8 layer, an encoder and a byte-at-a-time decoder, and a
// small table of 437's own accented letters, searched in order by composeAccent.
struct Composition {
  char32_t base, mark, composed;
};

// The precomposed letters of code page 437 and how they are written decomposed.
constexpr Composition kCompositions[] = {
    {U'C', 0x327, U'Ç'}, {U'u', 0x308, U'ü'}, {U'e', 0x301, U'é'}, {U'a', 0x302, U'â'},
    {U'a', 0x308, U'ä'}, {U'a', 0x300, U'à'}, {U'a', 0x30A, U'å'}, {U'c', 0x327, U'ç'},
    {U'e', 0x302, U'ê'}, {U'e', 0x308, U'ë'}, {U'e', 0x300, U'è'}, {U'i', 0x308, U'ï'},
    {U'i', 0x302, U'î'}, {U'i', 0x300, U'ì'}, {U'A', 0x308, U'Ä'}, {U'A', 0x30A, U'Å'},
    {U'E', 0x301, U'É'}, {U'o', 0x302, U'ô'}, {U'o', 0x308, U'ö'}, {U'o', 0x300, U'ò'},
    {U'u', 0x302, U'û'}, {U'u', 0x300, U'ù'}, {U'y', 0x308, U'ÿ'}, {U'O', 0x308, U'Ö'},
    {U'U', 0x308, U'Ü'}, {U'a', 0x301, U'á'}, {U'i', 0x301, U'í'}, {U'o', 0x301, U'ó'},
    {U'u', 0x301, U'ú'}, {U'n', 0x303, U'ñ'}, {U'N', 0x303, U'Ñ'},
};

}  // namespace

int unicodeToCp437(char32_t cp) {
  return CodePage::cp437().fromUnicode(cp);
}

char32_t composeAccent(char32_t base, char32_t combining) {
  for (const auto& c : kCompositions)
    if (c.base == base && c.mark == combining) return c.composed;
  return 0;
}

// The lead byte carries the top bits and each following byte six more: U+00E9 gives 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view cp437, bool glyphs) {
  return CodePage::cp437().toUtf8(cp437, glyphs);
}

// `need_` counts the continuation bytes still due, and `out` is written only when kChar is
// returned.
Utf8Decoder::Result Utf8Decoder::feed(std::uint8_t b, char32_t& out) {
  if (need_ == 0) {
    if (b < 0x80) {
      out = b;
      return Result::kChar;
    }
    // 0xC0 and 0xC1 are refused because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
      acc_ = b & 0x1F, need_ = 1, min_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      acc_ = b & 0x0F, need_ = 2, min_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      acc_ = b & 0x07, need_ = 3, min_ = 0x10000;
    } else {
      return Result::kInvalid;
    }
    return Result::kNeedMore;
  }
  // The offending byte is not decoded here; it may start a new character, so the caller has to
  // feed it again.
  if ((b & 0xC0) != 0x80) {
    need_ = 0;
    return Result::kInvalid;
  }
  acc_ = (acc_ << 6) | (b & 0x3F);
  if (--need_ > 0) return Result::kNeedMore;
  // `min_` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. `need_` is already 0, so
  // the next byte starts afresh.
  if (acc_ < min_ || acc_ > 0x10FFFF || (acc_ >= 0xD800 && acc_ <= 0xDFFF)) return Result::kInvalid;
  out = acc_;
  return Result::kChar;
}

std::string utf8ToCp437(std::string_view utf8) {
  return CodePage::cp437().fromUtf8(utf8);
}

// ASCII names count because ASCII bytes mean the same in UTF-8. The match is exact, so "utf8" is
// not accepted.
bool readsAsUtf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

std::string systemToCp437(std::string_view text) {
  return CodePage::cp437().fromSystem(text);
}

}  // namespace pc
