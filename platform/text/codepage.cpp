// Conversions between a code page and Unicode.
#include "platform/text/codepage.h"

#include <langinfo.h>

#include <algorithm>
#include <cwchar>

#include "platform/text/codepages.h"
#include "platform/text/cp437.h"

namespace pc {

CodePage::CodePage(int number, const std::array<char32_t, 256>& unicode,
                   const std::array<Glyph8x8, 256>& font8x8,
                   const std::array<Glyph8x16, 256>& font8x16,
                   const std::array<std::uint8_t, 256>& fold,
                   const std::array<std::uint8_t, 256>& sortKey)
    : number_(number), unicode_(&unicode), font8x8_(&font8x8), font8x16_(&font8x16), fold_(&fold),
      sortKey_(&sortKey) {
  const auto upper = unicode.begin() + 128;
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    const char32_t c = unicode[code];
    if (c == kUndefinedCode) continue;
    if (code < 128 && std::find(upper, unicode.end(), c) != unicode.end()) continue;
    reverse_[reverseSize_++] = {c, static_cast<std::uint8_t>(code)};
  }
  std::sort(reverse_.begin(), reverse_.begin() + reverseSize_);
}

const CodePage& CodePage::cp437() {
  static const CodePage page(437, kCp437ToUnicode, kFont8x8, kFont8x16, kCp437Fold, kCp437SortKey);
  return page;
}

int CodePage::fromUnicode(char32_t cp) const {
  if (cp < 128) return static_cast<int>(cp);
  const auto end = reverse_.begin() + reverseSize_;
  auto it = std::lower_bound(reverse_.begin(), end, std::make_pair(cp, std::uint8_t{0}));
  if (it != end && it->first == cp) return it->second;
  return -1;
}

std::string CodePage::toUtf8(std::string_view codes, bool glyphs) const {
  std::string out;
  out.reserve(codes.size());
  for (unsigned char c : codes) {
    if (c < 128 && (!glyphs || (c >= 32 && c < 127)))
      out += static_cast<char>(c);
    else if (c == 0)
      out += ' ';
    else
      appendUtf8(out, toUnicode(c));
  }
  return out;
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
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
        if (isCombiningMark(cp) && !out.empty()) {
          const char32_t base = toUnicode(static_cast<unsigned char>(out.back()));
          if (const char32_t c = composeLetter(base, cp); c && fromUnicode(c) >= 0) {
            out.back() = static_cast<char>(fromUnicode(c));
            break;
          }
        }
        const int code = fromUnicode(cp);
        out += static_cast<char>(code < 0 ? '?' : code);
    }
  }
  if (dec.midSequence()) out += '?';
  return out;
}

std::string CodePage::fromSystem(std::string_view text) const {
  if (readsAsUtf8(nl_langinfo(CODESET))) return fromUtf8(text);
  std::string out;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    wchar_t w;
    const std::size_t n = std::mbrtowc(&w, text.data() + i, text.size() - i, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      out += '?';
      state = {};
      ++i;
      continue;
    }
    const int code = fromUnicode(static_cast<char32_t>(w));
    out += static_cast<char>(code < 0 ? '?' : code);
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace pc
