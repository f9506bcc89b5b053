// Conversions between code page 437 and Unicode.
#include "platform/cp437.h"

#include <langinfo.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

namespace pc {
namespace {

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

// Sorted by character, then by byte, and built on the first call. Codes 1 to 31 and 127 go in by
// their pictures, so such a picture finds its byte again; code 0 is left out.
const std::vector<std::pair<char32_t, std::uint8_t>>& reverseTable() {
  static const auto table = [] {
    std::vector<std::pair<char32_t, std::uint8_t>> t;
    for (int code = 128; code < 256; ++code) t.emplace_back(kCp437ToUnicode[code], code);
    for (int code = 1; code < 32; ++code) t.emplace_back(kCp437ToUnicode[code], code);
    t.emplace_back(kCp437ToUnicode[127], 127);
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

// Below 128 the value is its own code, control characters included. Above that the table decides,
// and -1 means the page lacks the character, which the converters below turn into '?'.
int unicodeToCp437(char32_t cp) {
  if (cp < 128) return static_cast<int>(cp);
  const auto& t = reverseTable();
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(cp, std::uint8_t{0}));
  if (it != t.end() && it->first == cp) return it->second;
  return -1;
}

// Gives 0 for a pair outside the table. Each composed letter in it has a code in the page, so
// utf8ToCp437 can store the result without testing for -1.
char32_t composeAccent(char32_t base, char32_t combining) {
  for (const auto& c : kCompositions)
    if (c.base == base && c.mark == combining) return c.composed;
  return 0;
}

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

// With glyphs set, codes 1 to 31 and 127 become their pictures and 0 a blank; without it
// everything below 128 passes through unchanged, NUL too.
std::string cp437ToUtf8(std::string_view cp437, bool glyphs) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) {
    if (c < 128 && (!glyphs || (c >= 32 && c < 127)))
      out += static_cast<char>(c);
    else if (c == 0)
      out += ' ';
    else
      appendUtf8(out, kCp437ToUnicode[c]);
  }
  return out;
}

Utf8Decoder::Result Utf8Decoder::feed(std::uint8_t b, char32_t& out) {
  if (need_ == 0) {
    if (b < 0x80) {
      out = b;
      return Result::kChar;
    }
    // C0 and C1 could only spell values below 0x80, which one byte already holds, so they are
    // refused as lead bytes.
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
  if ((b & 0xC0) != 0x80) {
    // The byte is refused but not used up: the decoder is back at its start, so the caller can
    // feed the same byte again as a new lead.
    need_ = 0;
    return Result::kInvalid;
  }
  acc_ = (acc_ << 6) | (b & 0x3F);
  if (--need_ > 0) return Result::kNeedMore;
  // Refuses overlong forms (E0 80 80 gives 0, below min_ 0x800), values past the last code point,
  // and surrogates (ED A0 80 gives 0xD800).
  if (acc_ < min_ || acc_ > 0x10FFFF || (acc_ >= 0xD800 && acc_ <= 0xDFFF)) return Result::kInvalid;
  out = acc_;
  return Result::kChar;
}

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  Utf8Decoder dec;
  for (unsigned char b : utf8) {
    char32_t cp;
    const bool mid = dec.midSequence();
    auto r = dec.feed(b, cp);
    if (r == Utf8Decoder::Result::kInvalid && mid && (b & 0xC0) != 0x80) {
      out += '?';  // a sequence cut short: the byte that cut it starts afresh
      r = dec.feed(b, cp);
    }
    switch (r) {
      case Utf8Decoder::Result::kNeedMore:
        break;
      case Utf8Decoder::Result::kInvalid:
        out += '?';
        break;
      case Utf8Decoder::Result::kChar:
        // 'e' followed by U+0301 turns the stored 'e' into the single code for 'é'. A mark that
        // composes with nothing is converted below as a character of its own.
        if (isCombiningMark(cp) && !out.empty()) {
          char32_t base = kCp437ToUnicode[static_cast<unsigned char>(out.back())];
          if (char32_t c = composeAccent(base, cp)) {
            out.back() = static_cast<char>(unicodeToCp437(c));
            break;
          }
        }
        int code = unicodeToCp437(cp);
        out += static_cast<char>(code < 0 ? '?' : code);
    }
  }
  if (dec.midSequence()) out += '?';
  return out;
}

bool readsAsUtf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

std::string systemToCp437(std::string_view text) {
  if (readsAsUtf8(nl_langinfo(CODESET))) return utf8ToCp437(text);
  std::string out;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    wchar_t w;
    std::size_t n = std::mbrtowc(&w, text.data() + i, text.size() - i, &state);
    // A bad sequence (-1) and one cut off by the end (-2) are treated alike: one '?', one byte
    // skipped, and a fresh state, since the old one can't be relied on.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      out += '?';
      state = {};
      ++i;
      continue;
    }
    const int code = unicodeToCp437(static_cast<char32_t>(w));
    out += static_cast<char>(code < 0 ? '?' : code);
    // mbrtowc returns 0 for a NUL, which still takes a byte; adding 0 would loop forever.
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace pc
