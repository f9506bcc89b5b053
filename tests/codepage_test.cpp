// The loadable code pages: each page's characters both ways, its pictures, its case folding and
// sort key, the plain equivalents of characters it lacks, and the choice of a page for a text.
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <map>
#include <set>

#include "exam/exam.h"
#include "harness.h"
#include "platform/text/codepage.h"

namespace {

using pc::CodePage;

const CodePage& page(int number) {
  const CodePage* p = CodePage::byNumber(number);
  EXPECT_NE(p, nullptr) << number;
  return p ? *p : CodePage::cp437();
}

// Unicode's case mappings and character classes as the C library's UTF-8 locale has them: a
// source independent of the tables' generator.
locale_t utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return loc;
}
char32_t lower(char32_t c) {
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8Locale()));
}
bool isLetter(char32_t c) { return iswalpha_l(static_cast<wint_t>(c), utf8Locale()) != 0; }

std::uint32_t hex(char32_t c) { return static_cast<std::uint32_t>(c); }

TEST(CodePages, TheListAndTheNumbers) {
  std::vector<int> numbers;
  for (const CodePage* p : CodePage::pages()) numbers.push_back(p->number());
  EXPECT_EQ(numbers, (std::vector<int>{437, 850, 852, 857, 775, 866, 737}));
  EXPECT_EQ(CodePage::pages()[0], &CodePage::cp437());
  for (int n : numbers) EXPECT_EQ(CodePage::byNumber(n)->number(), n);
  for (int n : {0, 865, 1252, -1}) EXPECT_EQ(CodePage::byNumber(n), nullptr) << n;
}

TEST(CodePages, EveryCodeRoundTrips) {
  for (const CodePage* p : CodePage::pages()) {
    SCOPED_TRACE(p->number());
    std::set<char32_t> upper;
    int undefined = 0;
    for (int code = 0; code < 256; ++code) {
      const char32_t c = p->toUnicode(static_cast<std::uint8_t>(code));
      if (code < 128) {
        EXPECT_EQ(c, CodePage::cp437().toUnicode(static_cast<std::uint8_t>(code))) << code;
      }
      if (c == pc::kUndefinedCode) {
        ++undefined;
        continue;
      }
      if (code >= 128) {
        EXPECT_TRUE(upper.insert(c).second) << "two codes for U+" << std::hex << hex(c);
      }
      const int back = p->fromUnicode(c);
      // A control code's picture that is also one of the page's characters (§ and ¶ on 850) is
      // that character's code.
      if (back != code) {
        EXPECT_LT(code, 32) << code;
        EXPECT_GE(back, 128) << code;
        EXPECT_EQ(p->toUnicode(static_cast<std::uint8_t>(back)), c);
      }
      // And through UTF-8, as the terminal writes and reads it.
      const std::string one(1, static_cast<char>(back));
      EXPECT_EQ(p->fromUtf8(p->toUtf8(one, true)), code == 0 ? " " : one) << code;
    }
    EXPECT_EQ(undefined, p->number() == 857 ? 2 : 0);
    if (p->number() == 857) {
      EXPECT_EQ(p->toUnicode(231), pc::kUndefinedCode);
      EXPECT_EQ(p->toUnicode(242), pc::kUndefinedCode);
      EXPECT_EQ(p->fromUnicode(pc::kUndefinedCode), -1);
    }
  }
}

TEST(CodePages, KnownCharacters) {
  const struct {
    int page;
    char32_t c;
    int code;
  } known[] = {
      {437, U'é', 130},   {437, U'§', 21},    {437, U'α', 224},   {850, U'ã', 198},
      {850, U'§', 245},   {850, U'¶', 244},   {850, U'Ø', 157},   {852, U'ą', 165},
      {852, U'ł', 136},   {852, U'ş', 173},   {852, U'ř', 253},   {852, U'Ů', 222},
      {857, U'ı', 141},   {857, U'İ', 152},   {857, U'ğ', 167},   {857, U'€', 213},
      {775, U'ė', 211},   {775, U'’', 239},   {775, U'ų', 214},   {866, U'А', 128},
      {866, U'я', 239},   {866, U'Ё', 240},   {866, U'№', 252},   {737, U'Α', 128},
      {737, U'ω', 224},   {737, U'ς', 170},   {737, U'Ώ', 240},   {737, U'é', -1},
      {866, U'é', -1},    {852, U'ã', -1},    {437, U'ł', -1},    {850, U'ł', -1},
  };
  for (const auto& k : known) {
    EXPECT_EQ(page(k.page).fromUnicode(k.c), k.code) << k.page << " U+" << std::hex << hex(k.c);
    if (k.code >= 0) {
      EXPECT_EQ(page(k.page).toUnicode(static_cast<std::uint8_t>(k.code)), k.c);
    }
  }
}

// The pictures of a page: codes 0..127 are 437's, the blanks are 0, 32, 255 and the codes the page
// leaves undefined, a character 437 has looks as on 437, and two codes share a picture only when
// they are the same character or letters of different alphabets written alike (A, Α, А).
int alphabet(char32_t c) {
  if (!isLetter(c)) return 0;
  if (c >= 0x370 && c < 0x400) return 2;
  if (c >= 0x400 && c < 0x530) return 3;
  return 1;
}

TEST(CodePageFonts, EveryCharacterHasItsOwnPicture) {
  for (const CodePage* p : CodePage::pages()) {
    SCOPED_TRACE(p->number());
    std::map<pc::Glyph8x16, std::vector<int>> seen;
    for (int code = 0; code < 256; ++code) {
      const auto u8 = static_cast<std::uint8_t>(code);
      const char32_t c = p->toUnicode(u8);
      EXPECT_EQ(p->glyph8x8(u8), pc::CodePage::cp437().glyph8x8(static_cast<std::uint8_t>(code))) << code;
      if (code < 128) {
        EXPECT_EQ(p->glyph8x16(u8), pc::CodePage::cp437().glyph8x16(static_cast<std::uint8_t>(code))) << code;
      }
      if (const int at437 = CodePage::cp437().fromUnicode(c); code >= 128 && at437 > 0) {
        EXPECT_EQ(p->glyph8x16(u8), pc::CodePage::cp437().glyph8x16(static_cast<std::uint8_t>(at437))) << code;
      }
      const bool blank = p->glyph8x16(u8) == pc::Glyph8x16{};
      EXPECT_EQ(blank, code == 0 || code == 32 || code == 255 || c == pc::kUndefinedCode) << code;
      if (!blank) seen[p->glyph8x16(u8)].push_back(code);
    }
    for (const auto& [rows, list] : seen) {
      for (std::size_t i = 1; i < list.size(); ++i) {
        const char32_t a = p->toUnicode(static_cast<std::uint8_t>(list[0]));
        const char32_t b = p->toUnicode(static_cast<std::uint8_t>(list[i]));
        const bool alike = a == b || (alphabet(a) && alphabet(b) && alphabet(a) != alphabet(b));
        EXPECT_TRUE(alike) << "codes " << list[0] << " and " << list[i] << " look alike";
      }
    }
  }
}

TEST(CodePageFonts, OwnLetters) {
  // A few of each page's letters that 437 lacks, drawn from the page's own fonts: not blank and
  // not the picture of the letter without its accent.
  const struct {
    int page;
    char32_t letter, plain;
  } letters[] = {{850, U'ã', U'a'}, {850, U'Õ', U'O'}, {852, U'ą', U'a'}, {852, U'ř', U'r'},
                 {852, U'Ł', U'L'}, {857, U'ş', U's'}, {857, U'İ', U'I'}, {775, U'ė', U'e'},
                 {775, U'Ų', U'U'}, {866, U'ж', U'x'}, {866, U'Я', U'R'}, {737, U'λ', U'a'},
                 {737, U'Ώ', U'O'}};
  for (const auto& l : letters) {
    const CodePage& p = page(l.page);
    const int code = p.fromUnicode(l.letter);
    ASSERT_GE(code, 128) << l.page;
    EXPECT_NE(p.glyph8x16(static_cast<std::uint8_t>(code)), pc::Glyph8x16{});
    EXPECT_NE(p.glyph8x16(static_cast<std::uint8_t>(code)), pc::CodePage::cp437().glyph8x16(static_cast<std::uint8_t>(l.plain))) << l.page;
  }
}

// Code page 437 keeps the folding and the sort key that the exam has always used.
TEST(CodePageRules, Page437IsTheExamsOwn) {
  const CodePage& p = CodePage::cp437();
  for (int code = 0; code < 256; ++code) {
    const std::string one(1, static_cast<char>(code));
    EXPECT_EQ(p.foldTable()[code], static_cast<unsigned char>(exam::MATCHFOLDFN(one)[0])) << code;
    EXPECT_EQ(p.sortKeyTable()[code], static_cast<unsigned char>(exam::SORTKEYFN(one)[0])) << code;
  }
}

// Every capital of the page folds to its small letter (Unicode's case mapping, where the page
// has that letter); nothing else changes.
TEST(CodePageRules, FoldingFollowsTheCaseMapping) {
  for (const CodePage* p : CodePage::pages()) {
    if (p->number() == 437) continue;
    SCOPED_TRACE(p->number());
    for (int code = 0; code < 256; ++code) {
      const auto u8 = static_cast<std::uint8_t>(code);
      const char32_t c = p->toUnicode(u8);
      int expected = code;
      if ((code >= 'A' && code <= 'Z') || code >= 128) {
        const int small = p->fromUnicode(lower(c));
        if (lower(c) != c && small >= 0) expected = small;
      }
      EXPECT_EQ(p->foldTable()[code], expected) << code;
    }
  }
}

// The capitals with a second small letter: Σ (σ and ς), I (i and ı), on every page that has both;
// every other code's alternative is its fold.
TEST(CodePageRules, SecondSmallLetterOfSigmaAndI) {
  for (const CodePage* p : CodePage::pages()) {
    SCOPED_TRACE(p->number());
    for (int code = 0; code < 256; ++code) {
      const auto u8 = static_cast<std::uint8_t>(code);
      int expected = p->foldTable()[code];
      const char32_t c = p->toUnicode(u8);
      const int sigma = p->fromUnicode(U'\u03C2'), dotless = p->fromUnicode(U'\u0131');
      if (c == U'\u03A3' && sigma >= 0) expected = sigma;
      if (c == U'I' && dotless >= 0) expected = dotless;
      EXPECT_EQ(p->foldAlternative(u8), expected) << code;
    }
  }
  EXPECT_EQ(CodePage::byNumber(737)->foldAlternative(static_cast<std::uint8_t>(CodePage::byNumber(737)->fromUnicode(U'\u03A3'))),
            CodePage::byNumber(737)->fromUnicode(U'\u03C2'));
  EXPECT_EQ(CodePage::byNumber(857)->foldAlternative('I'), CodePage::byNumber(857)->fromUnicode(U'\u0131'));
  EXPECT_EQ(CodePage::cp437().foldAlternative('I'), 'i');
}

// The programs' own texts (code page 437) on each page: the same characters, « as ◄ where a page
// has no «, the box characters where every page has them.
TEST(CodePageRules, OwnTextsLookTheSameOnEveryPage) {
  const std::string prompt = "press \xAE\xCD\xBC \x82";  // «═╝ é
  for (const CodePage* p : CodePage::pages()) {
    SCOPED_TRACE(p->number());
    const std::string shown = p->toUtf8(p->fromPage437(prompt), true);
    const bool hasGuillemet = p->fromUnicode(U'\u00AB') >= 0;
    EXPECT_EQ(shown, hasGuillemet ? "press \u00AB\u2550\u255D \u00E9" : "press \u25C4\u2550\u255D " +
                                                                         std::string(p->holds(U'\u00E9') ? "\u00E9" : "?"));
  }
}

TEST(CodePageRules, FoldingExamples) {
  const struct {
    int page;
    const char32_t* text;
    const char32_t* folded;
  } cases[] = {
      {850, U"ÃÕÁØÆÐÞÿ", U"ãõáøæðþÿ"}, {850, U"ßıµ", U"ßıµ"},
      {852, U"ĄĆĘŁŃÓŚŹŻ", U"ąćęłńóśźż"}, {852, U"ČĎĚŇŘŠŤŮŽ", U"čďěňřšťůž"},
      {852, U"ŐŰĂŞŢĐ", U"őűăşţđ"},       {857, U"İIŞĞÇÖÜ", U"iişğçöü"},
      {857, U"ı", U"ı"},                   {775, U"ĄČĘĖĮŠŲŪŽĀĒĢĪĶĻŅŌŖ", U"ąčęėįšųūžāēģīķļņōŗ"},
      {866, U"АБВЯЁЄЇЎ", U"абвяёєїў"},   {737, U"ΑΣΩΆΈΉΊΌΎΏΪΫ", U"ασωάέήίόύώϊϋ"},
      {737, U"ςσ", U"ςσ"},
  };
  for (const auto& c : cases) {
    const CodePage& p = page(c.page);
    std::string folded = p.encode(c.text);
    for (char& ch : folded) ch = static_cast<char>(p.foldTable()[static_cast<unsigned char>(ch)]);
    EXPECT_EQ(folded, p.encode(c.folded)) << c.page;
  }
}

// Digits and punctuation keep their codes and come before the letters; a capital has its small
// letter's key; the letters of each alphabet follow one another as listed, and the letters of a
// group share a key.
TEST(CodePageRules, SortKeys) {
  const struct {
    int page;
    const char32_t* ascending;        // each character's key above the previous one's
    std::vector<const char32_t*> same;  // each group's characters share a key
  } cases[] = {
      {850, U"aBcdEfghIjklmnOpqrsTuvwxyZþÅäÖ░",
       {U"aAáÁàÀâÂãÃ", U"äÄæÆ", U"öÖøØ", U"eéÉèÈêÊëË", U"sß", U"dðÐ", U"iıíÍìÌîÎïÏ", U"uüÜúÚ",
        U"cçÇ", U"nñÑ", U"yýÝÿ", U"oóÓòÒôÔõÕ"}},
      {852, U"aąĂâÄbcČćdĐeĘëfghiÎjklŁmnŃoÓôÖőpqrŘsŚšŞtŢuÜűvwxyzŹżŽ░",
       {U"aAáÁ", U"eéÉěĚ", U"dďĎ", U"lĺĹľĽ", U"nňŇ", U"rŕŔ", U"tťŤ", U"uúÚůŮ", U"yýÝ", U"sß"}},
      {857, U"abcÇdefgĞhıiJklmnoÖpqrsŞtuÜvwxyz░", {U"iIİíÍ", U"ıı", U"aâÂàÀáÁäÄåÅæÆ", U"oøØõÕ"}},
      {775, U"aĄĀbcČĆdeĘĖĒfgĢhiĮĪjkĶlĻŁmnŅŃoŌpqrŖsŠŚtuŲŪvwxyzŹŻŽÆØÅÕÄÖÜ░",
       {U"eéÉ", U"oóÓ", U"sß"}},
      {866, U"azАбВгДеЁєЖзИЇйКлМнОпРсТуЎфХцЧшЩъЫьЭюЯ░", {U"еЕ", U"ёЁ"}},
      {737, U"azΑβΓδΕζΗθΙκΛμΝξΟπΡσΤυΦχΨω░",
       {U"αΑάΆ", U"εΕέΈ", U"ηΗήΉ", U"ιΙίΊϊΪ", U"οΟόΌ", U"υΥύΎϋΫ", U"ωΩώΏ", U"σςΣ"}},
  };
  for (const auto& c : cases) {
    const CodePage& p = page(c.page);
    const auto& key = p.sortKeyTable();
    SCOPED_TRACE(c.page);
    for (int code = 0; code < 256; ++code) {
      EXPECT_EQ(key[code], key[p.foldTable()[code]]) << code;
      const bool asciiSymbol = code < 'A' || (code > 'Z' && code < 'a');
      if (asciiSymbol) {
        EXPECT_EQ(key[code], code) << code;
      } else {
        EXPECT_GE(key[code], 'a') << code;
      }
    }
    const std::string up = p.encode(c.ascending);
    ASSERT_EQ(up.find('?'), std::string::npos);
    for (std::size_t i = 1; i < up.size(); ++i)
      EXPECT_LT(key[static_cast<unsigned char>(up[i - 1])], key[static_cast<unsigned char>(up[i])])
          << i;
    for (const char32_t* group : c.same) {
      const std::string g = p.encode(group);
      ASSERT_EQ(g.find('?'), std::string::npos);
      for (unsigned char ch : g)
        EXPECT_EQ(key[ch], key[static_cast<unsigned char>(g[0])]) << int{ch};
    }
  }
}

TEST(PlainEquivalents, Table) {
  const struct {
    char32_t c;
    const char32_t* plain;
  } cases[] = {
      {U'’', U"'"},     {U'‘', U"'"},    {U'‚', U"'"},      {U'“', U"\""},    {U'”', U"\""},
      {U'„', U"\""},    {U'–', U"-"},    {U'—', U"-"},      {U'‐', U"-"},     {U'\u2011', U"-"},
      {U'…', U"..."},   {U'œ', U"oe"},   {U'Œ', U"OE"},     {U'ĳ', U"ij"},    {U'Ĳ', U"IJ"},
      {U'ș', U"ş"},     {U'Ș', U"Ş"},    {U'ț', U"ţ"},      {U'Ț', U"Ţ"},     {0xA0, U" "},
      {0x202F, U" "},   {U'ﬁ', U"fi"},   {U'½', U"1/2"},    {U'€', U"EUR"},   {U'Ａ', U"A"},
      {0x1F71, U"\u03AC"},     {U'і', U"i"},    {U'a', U""},       {U'é', U""},      {U'ł', U""},
      {U'ą', U""},      {U'я', U""},     {U'?', U""},       {0x10FFFF, U""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::plainEquivalent(c.c), std::u32string_view(c.plain))
        << "U+" << std::hex << hex(c.c);
}

TEST(PlainEquivalents, EncodingText) {
  const struct {
    int page;
    const char32_t* text;
    std::string codes;
  } cases[] = {
      {437, U"aujourd’hui", "aujourd'hui"},
      {437, U"le\u00a0chat", "le chat"},
      {852, U"le\u00a0chat", "le chat"},
      {437, U"„Gänse“ – œuvre…", "\"G\x84nse\" - oeuvre..."},
      {437, U"ĳs", "ijs"},
      {775, U"’“„", "\xEF\xF2\xF7"},  // the page has them: no equivalent
      {852, U"școală", "\xAD" "coal\xC7"},
      {437, U"ș", "?"},                // ş is not on 437 either
      {437, U"łódź", "?\xA2" "d?"},
      {852, U"łódź", "\x88\xA2\x64\xAB"},
      {437, U"e\u0301cole", "\x82" "cole"},
      {852, U"a\u0328z\u0307", "\xA5\xBE"},
      {437, U"a\u0328", "?"},  // one letter, ą, that the page lacks
      {866, U"Привет", "\x8F\xE0\xA8\xA2\xA5\xE2"},
      {737, U"λόγος", "\xA2\xE6\x9A\xA6\xAA"},
      {857, U"ağaç", "a\xA7" "a\x87"},
      {437, U"€5", "EUR5"},
      {857, U"€5", "\xD5" "5"},
      {866, U"Київ", "\x8A\xA8\xF5\xA2"},
      {437, U"\u2603", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.page).encode(c.text), c.codes) << c.page;
}

TEST(PlainEquivalents, Compositions) {
  const struct {
    char32_t base, mark, letter;
  } cases[] = {{U'e', 0x301, U'é'}, {U'a', 0x328, U'ą'}, {U'z', 0x307, U'ż'}, {U'I', 0x307, U'İ'},
               {U'r', 0x30C, U'ř'}, {U's', 0x326, U'ș'}, {U'е', 0x308, U'ё'}, {U'ι', 0x308, U'ϊ'},
               {U'Ω', 0x301, U'Ώ'}, {U'a', 0x327, 0},    {U'q', 0x301, 0},    {U'é', 0x301, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(pc::composeLetter(c.base, c.mark), c.letter) << "U+" << std::hex << hex(c.base);
}

TEST(PlainEquivalents, TypedAccentsComposeOnEveryPage) {
  const struct {
    int page;
    std::string utf8, codes;
  } cases[] = {
      {437, "e\xCC\x81", "\x82"},          {437, "a\xCC\xA8", "a?"},  // 437 has no ą
      {852, "a\xCC\xA8", "\xA5"},          {852, "r\xCC\x8C", "\xFD"},
      {866, "\xD0\xB5\xCC\x88", "\xF1"}, {737, "\xCE\xB9\xCC\x88", "\xE4"},
      {850, "\xC5\x82", "?"},
      {437, "N\xCC\x83", "\xA5"},       {850, "N\xCC\x83", "\xA5"},  // Ñ
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.page).fromUtf8(c.utf8), c.codes) << c.page;
}

// Bytes that no UTF-8 character starts with (F5..FF, C0, C1) and lone continuation bytes are
// each one '?', whatever follows them; a sequence cut short is one '?' and the byte that cut it
// starts afresh.
TEST(TypedText, InvalidUtf8BytesAreEachAQuestionMark) {
  const struct {
    std::string utf8, codes;
  } cases[] = {
      {"\xF5\x80\x80\x80", "????"}, {"\xF6\x8F\xBF\xBF" "a", "????a"}, {"\xF7\xBF\xBF\xBF", "????"},
      {"\xF5\xF6\xF7", "???"},         {"\xF8\x88\x80\x80\x80", "?????"}, {"\xC0\xAF", "??"},
      {"\xF4\x8F\xBF\xBF", "?"},      // U+10FFFF, the last character: one, which 437 lacks
      {"\xF0\x9F" "a", "?a"},         {"\xE9" "t\xC3\xA9", "?t\x82"},
  };
  for (const CodePage* p : {&CodePage::cp437(), &page(850)})
    for (const auto& c : cases) EXPECT_EQ(p->fromUtf8(c.utf8), c.codes) << p->number() << " " << c.codes;
}

TEST(PageChoice, FirstPageThatHoldsEverything) {
  const struct {
    const char32_t* chars;
    int page;
  } cases[] = {
      {U"", 437},
      {U"school", 437},
      {U"écolegè", 437},
      {U"α", 437},            // 437 has α among its mathematical signs
      {U"ã", 850},            // Portuguese
      {U"ąłż", 852},          // Polish
      {U"čřů", 852},          // Czech
      {U"șț", 852},           // Romanian, through ş and ţ
      {U"ğış", 857},          // Turkish
      {U"ąčėįšųūž", 775},     // Lithuanian
      {U"привет", 866},
      {U"λόγος", 737},
      {U"’“…œĳ\u00a0‐", 437},  // all through their plain equivalents
      {U"ąя", 852},           // no page holds both; a tie goes to the earlier page
      {U"ąяюж", 866},         // no page holds all; 866 holds the most
      {U"ąąąąяю", 866},       // each character counts once
      {U"\u2603\u2604", 437}, // none holds any
  };
  for (const auto& c : cases) EXPECT_EQ(pc::choosePage(c.chars).number(), c.page) << c.page;
}

TEST(PageChoice, HoldsMeansEncodesWithoutQuestionMarks) {
  const char32_t sample[] = {U'é', U'ã', U'ą', U'ș', U'ğ', U'ė', U'я',
                             U'λ', U'’', U'œ', 0xA0,  U'☃', U'ł'};
  for (const CodePage* p : CodePage::pages())
    for (char32_t c : sample)
      EXPECT_EQ(p->holds(c), p->encode(std::u32string(1, c)).find('?') == std::string::npos)
          << p->number() << " U+" << std::hex << hex(c);
}

}  // namespace
