// The generated tables of the code pages: each page's characters, fonts, case folding and sort
// key, the plain equivalents and the letters written as a letter and an accent. Made by
// tools/gen_tables.py (code page 437's characters and fonts) and tools/gen_codepages.py (the
// rest); read through pc::CodePage (platform/text/codepage.h). The 8-bit sets other systems write
// text in and the letters of the languages they write come from tools/gen_eightbit.py (read by the
// text decoder, platform/text/textdecode.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

// Code page 437's characters: code 0 is U+0000, codes 1..31 and 127 the pictures the PC's screen
// shows for them. The other pages: codes 0..127 are 437's; a code a page leaves undefined is
// U+FFFD.
extern const std::array<char32_t, 256> kCp437ToUnicode, kCp850ToUnicode, kCp852ToUnicode,
    kCp857ToUnicode, kCp775ToUnicode, kCp866ToUnicode, kCp737ToUnicode;
// The graphics screen's 8x8 font (every page's is 437's) and the 8x16 text-screen fonts: one
// byte per pixel row, top first, bit 7 leftmost (pc::Glyph8x8, pc::Glyph8x16). Codes 0..127 of
// every page are 437's (kFont8x16); the other pages' own fonts hold codes 128..255.
extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;
extern const std::array<std::array<std::uint8_t, 16>, 256> kFont8x16;
extern const std::array<std::array<std::uint8_t, 16>, 128> kCp850Font8x16High, kCp852Font8x16High,
    kCp857Font8x16High, kCp775Font8x16High, kCp866Font8x16High, kCp737Font8x16High;
extern const std::array<std::uint8_t, 256> kCp437Fold, kCp850Fold, kCp852Fold, kCp857Fold,
    kCp775Fold, kCp866Fold, kCp737Fold;
extern const std::array<std::uint8_t, 256> kCp437SortKey, kCp850SortKey, kCp852SortKey,
    kCp857SortKey, kCp775SortKey, kCp866SortKey, kCp737SortKey;

struct PlainEquivalent {
  char32_t from;
  const char32_t* to;  // zero-terminated
};
// Sorted by `from`.
extern const PlainEquivalent kPlainEquivalents[];
extern const std::size_t kPlainEquivalentCount;

struct LetterComposition {
  char32_t base, mark, composed;
};
// Sorted by (base, mark): every letter of the pages (and of the plain equivalents' sources)
// written as a letter and one combining accent.
extern const LetterComposition kLetterCompositions[];
extern const std::size_t kLetterCompositionCount;

// An 8-bit character set: the characters of its bytes 128..255 (U+FFFD where it has none).
struct EightBitSetTable {
  const char* name;
  char32_t high[128];
};
extern const EightBitSetTable kEightBitSets[];
extern const std::size_t kEightBitSetCount;

// How often a letter occurs among a language's letters beyond ASCII (shares of 1).
struct LetterShare {
  char32_t letter;
  float share;
};
struct LanguageLetters {
  const char* name;
  const LetterShare* letters;  // sorted by letter
  std::size_t count;
};
extern const LanguageLetters kLanguageLetters[];
extern const std::size_t kLanguageCount;

}  // namespace pc
