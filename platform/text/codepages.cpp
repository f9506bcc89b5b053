// The loadable code pages, their plain equivalents and the choice of a page for a text.
#include "platform/text/codepages.h"

#include <algorithm>
#include <string>

#include "platform/text/cp437.h"

namespace pc {

const std::array<const CodePage*, 7>& CodePage::pages() {
  static const CodePage cp850(850, kCp850ToUnicode, kFont8x8, kCp850Font8x16, kCp850Fold,
                              kCp850SortKey);
  static const CodePage cp852(852, kCp852ToUnicode, kFont8x8, kCp852Font8x16, kCp852Fold,
                              kCp852SortKey);
  static const CodePage cp857(857, kCp857ToUnicode, kFont8x8, kCp857Font8x16, kCp857Fold,
                              kCp857SortKey);
  static const CodePage cp775(775, kCp775ToUnicode, kFont8x8, kCp775Font8x16, kCp775Fold,
                              kCp775SortKey);
  static const CodePage cp866(866, kCp866ToUnicode, kFont8x8, kCp866Font8x16, kCp866Fold,
                              kCp866SortKey);
  static const CodePage cp737(737, kCp737ToUnicode, kFont8x8, kCp737Font8x16, kCp737Fold,
                              kCp737SortKey);
  static const std::array<const CodePage*, 7> all = {&cp437(), &cp850, &cp852, &cp857,
                                                     &cp775, &cp866, &cp737};
  return all;
}

const CodePage* CodePage::byNumber(int number) {
  for (const CodePage* page : pages())
    if (page->number() == number) return page;
  return nullptr;
}

std::u32string_view plainEquivalent(char32_t c) {
  const PlainEquivalent* end = kPlainEquivalents + kPlainEquivalentCount;
  // Binary search, so the table must stay sorted by `from`. A character past the last entry yields
  // `end`, which has to be ruled out before `it` is read.
  const PlainEquivalent* it = std::lower_bound(
      kPlainEquivalents, end, c, [](const PlainEquivalent& e, char32_t v) { return e.from < v; });
  if (it == end || it->from != c) return {};
  return it->to;
}

char32_t composeLetter(char32_t base, char32_t mark) {
  const LetterComposition* end = kLetterCompositions + kLetterCompositionCount;
  const LetterComposition* it = std::lower_bound(
      kLetterCompositions, end, std::make_pair(base, mark), [](const LetterComposition& e, auto v) {
        // Pairs compare by base first and mark second, which must match the table's sort order.
        return std::make_pair(e.base, e.mark) < v;
      });
  if (it == end || it->base != base || it->mark != mark) return 0;
  return it->composed;
}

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
    // The mark is tried on the letter composed so far, so a second accent can join the first one's
    // result. A mark that starts the text or composes nothing stays a character of its own.
    if (isCombiningMark(c) && !chars.empty()) {
      if (const char32_t composed = composeLetter(chars.back(), c)) {
        chars.back() = composed;
        continue;
      }
    }
    chars += c;
  }
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    // Tested before the page's own codes, so a no-break space becomes a blank even where the page
    // has a code for it.
    if (c == 0xA0) {
      out += ' ';
      continue;
    }
    if (const int code = fromUnicode(c); code >= 0) {
      out += static_cast<char>(code);
      continue;
    }
    const std::u32string_view eq = plainEquivalent(c);
    // The empty test matters: all_of is true for an empty range, and the character would vanish
    // instead of becoming '?'.
    const bool whole = !eq.empty() && std::all_of(eq.begin(), eq.end(), [&](char32_t e) {
      return fromUnicode(e) >= 0;
    });
    if (!whole) {
      out += '?';
      continue;
    }
    for (char32_t e : eq) out += static_cast<char>(fromUnicode(e));
  }
  return out;
}

const CodePage& choosePage(std::u32string_view chars) {
  std::u32string distinct(chars);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const CodePage* best = nullptr;
  std::size_t bestHeld = 0;
  for (const CodePage* page : CodePage::pages()) {
    const auto held = static_cast<std::size_t>(std::count_if(
        distinct.begin(), distinct.end(), [&](char32_t c) { return page->holds(c); }));
    // An empty text matches at once, 0 of 0, and gets the first page.
    if (held == distinct.size()) return *page;
    // Strictly greater, so the earlier page keeps a tie.
    if (!best || held > bestHeld) best = page, bestHeld = held;
  }
  return *best;
}

}  // namespace pc
