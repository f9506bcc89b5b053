// The code pages: conversions between each page and Unicode, the plain equivalents, and the
// choice of a page for a text.
#include "platform/text/codepage.h"

#include <langinfo.h>

#include <algorithm>
#include <cwchar>

#include "platform/text/generated/tables.h"

namespace pc {

// Each page converts both ways: a table gives the character for a code, and the constructor builds
// the sorted list reverse_ that fromUnicode searches for the way back. The text converters rest on
// these two; encode and fromPage437 also go through codesOf, which falls back on plain
// equivalents. Pages are static objects built on first use, and choosePage compares them by what
// they hold. A page keeps pointers to the tables it is given, so those must outlive it.
CodePage::CodePage(int number, const std::array<char32_t, 256>& unicode, Glyphs8x16 font8x16High,
                   const std::array<std::uint8_t, 256>& fold,
                   const std::array<std::uint8_t, 256>& sortKey)
    : number_(number), unicode_(&unicode), font8x8_(&kFont8x8),
      font8x16Low_(std::span(kFont8x16).first<128>()), font8x16High_(font8x16High), fold_(&fold),
      sortKey_(&sortKey) {
  const auto upper = unicode.begin() + 128;
  for (int code = 1; code < 256; ++code) {
    // Codes 32 to 126 need no entry, since fromUnicode answers for characters below 128 without
    // the list. The pictures of 1..31 and 127 do go in.
    if (code >= 32 && code < 127) continue;
    const char32_t c = unicode[code];
    if (c == kUndefinedCode) continue;
    // When a picture below 128 also has a code in the upper half, the upper code wins, so that the
    // list doesn't offer two codes for it.
    if (code < 128 && std::find(upper, unicode.end(), c) != unicode.end()) continue;
    reverse_[reverseSize_++] = {c, static_cast<std::uint8_t>(code)};
  }
  std::sort(reverse_.begin(), reverse_.begin() + reverseSize_);
  // The capitals with a second small letter: Greek's sigma, Turkish's I.
  static constexpr std::pair<char32_t, char32_t> kSecondSmall[] = {{U'\u03A3', U'\u03C2'}, {U'I', U'\u0131'}};
  // foldAlt_ differs from fold only at these capitals, and only where the page has both letters.
  // On a page without the dotless i, 'I' keeps its usual fold.
  foldAlt_ = fold;
  for (const auto& [capital, small] : kSecondSmall) {
    const int c = fromUnicode(capital), s = fromUnicode(small);
    if (c >= 0 && s >= 0) foldAlt_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(s);
  }
}

// There is a single code page 437 object, which fromPage437 relies on when it compares addresses.
const CodePage& CodePage::cp437() {
  static const CodePage page(437, kCp437ToUnicode, std::span(kFont8x16).last<128>(), kCp437Fold,
                             kCp437SortKey);
  return page;
}

int CodePage::fromUnicode(char32_t cp) const {
  // Characters below 128, control characters included, are their own codes on every page.
  if (cp < 128) return static_cast<int>(cp);
  const auto end = reverse_.begin() + reverseSize_;
  // Entries are ordered by character and then code, so pairing cp with 0 lands on the first entry
  // for cp, if there is one.
  auto it = std::lower_bound(reverse_.begin(), end, std::make_pair(cp, std::uint8_t{0}));
  if (it != end && it->first == cp) return it->second;
  return -1;
}

std::string CodePage::toUtf8(std::string_view codes, bool glyphs) const {
  std::string out;
  out.reserve(codes.size());
  for (unsigned char c : codes) {
    // Without glyphs, control codes pass through unchanged. With glyphs, 1..31 and 127 become
    // their pictures and 0, which has none, becomes a space.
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
    // Read before feed, which changes the decoder's state. For the bytes C3 41, the 41 is invalid
    // in mid-sequence and isn't a continuation byte, so the output is '?' and then 'A'.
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
        // A mark joins the letter already written: 'e' and then U+0301 replaces the 'e' with the
        // code for é. If the page lacks the composed letter, the mark is looked up by itself like
        // any other character.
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
  // Text that ends inside a sequence still shows one '?' for the unfinished character.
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
    // -1 is an invalid sequence and -2 one that the text ends too soon to complete. Either costs
    // one '?' and one byte, and the state is reset because it can't be relied on after an error.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      out += '?';
      state = {};
      ++i;
      continue;
    }
    const int code = fromUnicode(static_cast<char32_t>(w));
    out += static_cast<char>(code < 0 ? '?' : code);
    // mbrtowc returns 0 for a null character; without the step of 1 the loop would never get past
    // it.
    i += n == 0 ? 1 : n;
  }
  return out;
}


// The order matters: choosePage takes the first page that holds everything and keeps the earlier
// one on a tie, so code page 437 is preferred.
const std::array<const CodePage*, 7>& CodePage::pages() {
  static const CodePage cp850(850, kCp850ToUnicode, kCp850Font8x16High, kCp850Fold,
                              kCp850SortKey);
  static const CodePage cp852(852, kCp852ToUnicode, kCp852Font8x16High, kCp852Fold,
                              kCp852SortKey);
  static const CodePage cp857(857, kCp857ToUnicode, kCp857Font8x16High, kCp857Fold,
                              kCp857SortKey);
  static const CodePage cp775(775, kCp775ToUnicode, kCp775Font8x16High, kCp775Fold,
                              kCp775SortKey);
  static const CodePage cp866(866, kCp866ToUnicode, kCp866Font8x16High, kCp866Fold,
                              kCp866SortKey);
  static const CodePage cp737(737, kCp737ToUnicode, kCp737Font8x16High, kCp737Fold,
                              kCp737SortKey);
  static const std::array<const CodePage*, 7> all = {&cp437(), &cp850, &cp852, &cp857,
                                                     &cp775, &cp866, &cp737};
  return all;
}

const CodePage* CodePage::byNumber(int number) {
  for (const CodePage* page : pages())
    if (page->number() == number) return page;
  // An unknown number gives null, which callers must check for.
  return nullptr;
}

std::u32string_view plainEquivalent(char32_t c) {
  const PlainEquivalent* end = kPlainEquivalents + kPlainEquivalentCount;
  // The binary search needs the table sorted by its from field. An empty result means there is no
  // equivalent.
  const PlainEquivalent* it = std::lower_bound(
      kPlainEquivalents, end, c, [](const PlainEquivalent& e, char32_t v) { return e.from < v; });
  if (it == end || it->from != c) return {};
  return it->to;
}

char32_t composeLetter(char32_t base, char32_t mark) {
  const LetterComposition* end = kLetterCompositions + kLetterCompositionCount;
  const LetterComposition* it = std::lower_bound(
      kLetterCompositions, end, std::make_pair(base, mark), [](const LetterComposition& e, auto v) {
        // The table must be sorted by base and then mark, to match this comparison. A result of 0
        // means the pair doesn't compose, and callers test for that.
        return std::make_pair(e.base, e.mark) < v;
      });
  if (it == end || it->base != base || it->mark != mark) return 0;
  return it->composed;
}

// An equivalent counts only if the page has every one of its characters; one missing character
// makes the answer false.
bool CodePage::holds(char32_t cp) const {
  if (fromUnicode(cp) >= 0) return true;
  const std::u32string_view eq = plainEquivalent(cp);
  if (eq.empty()) return false;
  for (char32_t c : eq)
    if (fromUnicode(c) < 0) return false;
  return true;
}

std::string CodePage::encode(std::u32string_view text) const {
  // The letters first composed with the accents that follow them.
  std::u32string chars;
  chars.reserve(text.size());
  for (char32_t c : text) {
    if (isCombiningMark(c) && !chars.empty()) {
      if (const char32_t composed = composeLetter(chars.back(), c)) {
        // The composed letter replaces its base, so a second mark is tried against the result and
        // a letter can gather several accents.
        chars.back() = composed;
        continue;
      }
    }
    chars += c;
  }
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    // One character may become several codes through its equivalent, so the result can be longer
    // than the text.
    const std::string codes = codesOf(c);
    out += codes.empty() ? std::string("?") : codes;
  }
  return out;
}

std::string CodePage::codesOf(char32_t c) const {
  // Tested before the lookup, so a no-break space becomes an ordinary space even on a page with a
  // code of its own for it.
  if (c == 0xA0) return " ";
  if (const int code = fromUnicode(c); code >= 0) return std::string(1, static_cast<char>(code));
  const std::u32string_view eq = plainEquivalent(c);
  std::string out;
  for (char32_t e : eq) {
    const int code = fromUnicode(e);
    // All or nothing: a partly encodable equivalent is dropped, and the empty result tells the
    // caller to write '?'.
    if (code < 0) return {};
    out += static_cast<char>(code);
  }
  return out;
}

std::string CodePage::fromPage437(std::string_view codes) const {
  // Look-alikes among the pictures of codes 1..31, which are code page 437's on every page.
  static constexpr std::pair<char32_t, char> kLookAlikes[] = {{U'\u00AB', 17}, {U'\u00BB', 16}};
  const CodePage& cp437 = CodePage::cp437();
  std::string out;
  out.reserve(codes.size());
  for (const char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    // Codes below 128 mean the same on every page, and text for code page 437 itself needs no
    // change, so both are copied as they are.
    if (code < 128 || this == &cp437) {
      out += c;
      continue;
    }
    const char32_t u = cp437.toUnicode(code);
    std::string here = codesOf(u);
    // Where the page has no « of its own, code 174 becomes the arrow picture 17, overriding any
    // plain equivalent that codesOf found.
    for (const auto& [from, to] : kLookAlikes)
      if (u == from && fromUnicode(u) < 0) here = std::string(1, to);
    out += here.empty() ? std::string("?") : here;
  }
  return out;
}

const CodePage& choosePage(std::u32string_view chars) {
  // Sorted and stripped of duplicates, so a character counts once however often the text repeats
  // it.
  std::u32string distinct(chars);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const CodePage* best = nullptr;
  std::size_t bestHeld = 0;
  for (const CodePage* page : CodePage::pages()) {
    const auto held = static_cast<std::size_t>(std::count_if(
        distinct.begin(), distinct.end(), [&](char32_t c) { return page->holds(c); }));
    // Empty text matches at once, with 0 held of 0, and gives the first page.
    if (held == distinct.size()) return *page;
    // The strict comparison keeps the earlier page on a tie, and the null test makes sure best is
    // set even if no page holds anything.
    if (!best || held > bestHeld) best = page, bestHeld = held;
  }
  return *best;
}

}  // namespace pc
