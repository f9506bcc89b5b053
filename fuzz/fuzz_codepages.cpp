// libFuzzer target: every code page's conversions both ways, the plain equivalents and the choice
// of a page, over arbitrary text. The first byte chooses the page; the rest is read twice: as
// UTF-8, and as 3-byte big-endian code points (which reach every plane's characters).
#include <cstdint>
#include <string>

#include "platform/text/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto& pages = pc::CodePage::pages();
  const pc::CodePage& page = *pages[data[0] % pages.size()];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::u32string text;
  pc::Utf8Decoder dec;
  for (unsigned char b : rest) {
    char32_t c;
    if (dec.feed(b, c) == pc::Utf8Decoder::Result::kChar) text += c;
  }
  for (std::size_t i = 0; i + 3 <= rest.size(); i += 3)
    text += static_cast<char32_t>((static_cast<unsigned char>(rest[i]) << 16) |
                                  (static_cast<unsigned char>(rest[i + 1]) << 8) |
                                  static_cast<unsigned char>(rest[i + 2]));

  // A character becomes at most four codes (its longest plain equivalent).
  const std::string codes = page.encode(text);
  if (codes.size() > 4 * text.size()) __builtin_trap();
  for (char32_t c : text) {
    const std::string one = page.encode(std::u32string(1, c));
    const std::u32string_view eq = pc::plainEquivalent(c);
    // A character the page holds is never the '?' of a missing form; one it does not hold is.
    if (page.holds(c) ? (one == "?" && c != U'?' && eq != U"?") : one != "?") __builtin_trap();
    if (eq.size() > 4) __builtin_trap();
  }
  // Codes to UTF-8 and back: one code each.
  const std::string utf8 = page.toUtf8(codes, data[0] & 0x80);
  if (page.fromUtf8(utf8).size() != codes.size()) __builtin_trap();
  if (page.fromUtf8(rest).size() > rest.size()) __builtin_trap();

  // The chosen page holds every character when any page does.
  const pc::CodePage& chosen = pc::choosePage(text);
  bool anyWhole = false;
  for (const pc::CodePage* p : pages) {
    bool whole = true;
    for (char32_t c : text) whole = whole && p->holds(c);
    anyWhole = anyWhole || whole;
  }
  if (anyWhole)
    for (char32_t c : text)
      if (!chosen.holds(c)) __builtin_trap();
  return 0;
}
