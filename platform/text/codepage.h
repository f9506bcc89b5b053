// The machine's active code page: what the codes of the text cells, the keys, the console text
// and the files mean, and how each code is drawn. Every conversion between codes and the outside
// world's characters (terminal output and keys, typed text, file names, vocabulary files) and every
// pixel font goes through one of these, so no edge of the system assumes a particular page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/glyph.h"
#include "platform/text/unicode.h"

namespace pc {

class CodePage {
 public:
  // Code page 437, the PC's own: the page every machine starts with.
  static const CodePage& cp437();

  // The pages a machine can load, in the order a vocabulary tries them: 437, 850, 852, 857, 775,
  // 866, 737.
  static const std::array<const CodePage*, 7>& pages();
  // The page of that number, or null when it is not one of pages().
  static const CodePage* byNumber(int number);

  // The page's number as DOS names it (437, 850, ...).
  int number() const { return number_; }

  // The Unicode character of a code. Code 0 is U+0000; codes 1..31 and 127 are the pictures the
  // PC's screen shows for them (U+263A for 1, ...).
  char32_t toUnicode(std::uint8_t code) const { return (*unicode_)[code]; }

  // The code of a Unicode character, or -1 when the page has none. Control characters
  // U+0000..U+001F and U+007F map to themselves, so keys and line ends pass through.
  int fromUnicode(char32_t cp) const;

  // The page's glyphs: the 8x8 font of the graphics screen and the 8x16 font of the text screen
  // drawn as pixels. The graphics screen shows code page 437 only: every page's 8x8 font is 437's.
  const Glyph8x8& glyph8x8(std::uint8_t code) const { return (*font8x8_)[code]; }
  const Glyph8x16& glyph8x16(std::uint8_t code) const {
    return code < 128 ? font8x16Low_[code] : font8x16High_[code - 128];
  }

  // Codes as UTF-8. Control codes stay control codes (the terminal acts on them) unless `glyphs`
  // is set, in which case every code becomes its picture (as on the PC's screen); code 0 is a blank.
  std::string toUtf8(std::string_view codes, bool glyphs = false) const;

  // UTF-8 text (keyboard, command line) as codes: a letter followed by a combining accent is the
  // accented letter where the page has it; a character without a form, an invalid byte and a
  // sequence cut short each become '?'.
  std::string fromUtf8(std::string_view utf8) const;

  // Text from the system (command line, file names) as codes: read in the character set of the
  // locale in force, where the C and POSIX locales count as UTF-8; '?' as in fromUtf8.
  std::string fromSystem(std::string_view text) const;

  // Relaxed matching's case folding: each code's folded code (every capital of the page becomes
  // its small letter; nothing else changes, accents stay).
  const std::array<std::uint8_t, 256>& foldTable() const { return *fold_; }
  // The second small letter a capital of the page folds to where the languages that use the page
  // write it with two (Σ is σ, and ς at a word's end; I is i, and ı in Turkish): its code, or the
  // code's foldTable() entry for every other code. Relaxed matching takes a capital as either.
  std::uint8_t foldAlternative(std::uint8_t code) const { return foldAlt_[code]; }
  // The sort key of each code: words sort by their codes' keys, compared as unsigned bytes from
  // the left, a prefix first. Letters follow the alphabets of the page's languages, capitals with
  // their small letters; digits and punctuation come before them.
  const std::array<std::uint8_t, 256>& sortKeyTable() const { return *sortKey_; }

  // Whether the page can write the character: it has a form for it, or for every character of
  // its plain equivalent (plainEquivalent).
  bool holds(char32_t cp) const;

  // Unicode text as codes: a letter followed by combining accents is the composed letter; each
  // character is what codesOf makes of it; anything else is '?'.
  std::string encode(std::u32string_view text) const;

  // A program's own text, written in code page 437's codes, in this page's codes, so that it looks
  // the same on every page: each character at its code here; where the page lacks it, a picture
  // of the codes every page shares that looks alike (« as ◄, » as ►), or its plain equivalent;
  // else '?'.
  std::string fromPage437(std::string_view codes) const;

  // One character as codes, the same for a file's text and a typed character: a character the
  // page has is its code; U+00A0 is a blank; a character it lacks takes its plain equivalent
  // where the page has every character of that (ș is ş, ’ is ', … is ...). An empty string
  // when the page can write none of these.
  std::string codesOf(char32_t c) const;

  // The page's own 8x16 glyphs are those of codes 128..255: codes 0..127 are drawn with code
  // page 437's glyphs, as is the graphics screen's every code.
  using Glyphs8x16 = std::span<const Glyph8x16, 128>;
  CodePage(int number, const std::array<char32_t, 256>& unicode, Glyphs8x16 font8x16High,
           const std::array<std::uint8_t, 256>& fold,
           const std::array<std::uint8_t, 256>& sortKey);

 private:
  int number_;
  const std::array<char32_t, 256>* unicode_;
  const std::array<Glyph8x8, 256>* font8x8_;
  Glyphs8x16 font8x16Low_, font8x16High_;
  const std::array<std::uint8_t, 256>* fold_;
  const std::array<std::uint8_t, 256>* sortKey_;
  std::array<std::uint8_t, 256> foldAlt_{};
  // (Unicode character, code) for codes 1..31 and 127..255, sorted by character; a character that
  // is both a control code's picture and one of codes 128..255 is found at the latter, and codes
  // the page leaves undefined are left out. The first reverseSize_ entries are used.
  std::array<std::pair<char32_t, std::uint8_t>, 160> reverse_{};
  std::size_t reverseSize_ = 0;
};

// The character a code page leaves without a meaning.
inline constexpr char32_t kUndefinedCode = 0xFFFD;

// The plain characters that stand in for a character where a page has no form for it (’ -> ',
// … -> ..., œ -> oe, ĳ -> ij, ș -> ş, U+00A0 -> blank, ...), or an empty view when there are
// none. Mostly Unicode's compatibility decompositions, resolved down to characters that some page
// has.
std::u32string_view plainEquivalent(char32_t c);

// The letter made of `base` and the combining accent `mark` (U+0300..U+036F) where any of the
// pages has it or a plain equivalent starts from it, or 0. Every page's letters compose here,
// whichever page is in force.
char32_t composeLetter(char32_t base, char32_t mark);

// The page for a text made of these characters (each one counted once however often it is given):
// the first of CodePage::pages() that holds every one of them (CodePage::holds), or else the page
// that holds the most, the earlier on a tie.
const CodePage& choosePage(std::u32string_view chars);

}  // namespace pc
