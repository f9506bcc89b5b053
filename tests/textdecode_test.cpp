// The text decoder over bytes: encodings and how they are told apart, line ends, the end-of-file
// mark, accents, bad bytes, cut lines; the same lines however the bytes arrive.
#include "platform/text/textdecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Expected values are written as readable UTF-8 and turned into code page 437 here, since the
// decoder hands out page codes by default: cp("école") is the byte 0x82 followed by "cole".
std::string cp(const std::string& utf8) { return pc::CodePage::cp437().fromUtf8(utf8); }
// Takes ints so that zeros and values above 127 can be listed without narrowing errors. Appending
// byte by byte keeps NULs, which a plain string literal would end at.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}
// Adds no byte-order mark: rows that want one put it in front themselves, so the same text serves
// both kinds of row. U+03A3 becomes A3 03, and an ASCII letter gets its NUL second.
std::string u16le(const std::u16string& text) {
  std::string s;
  // The comma operator runs left to right, so the low byte is appended before the high one.
  for (char16_t c : text) s += static_cast<char>(c & 0xFF), s += static_cast<char>(c >> 8);
  return s;
}
// The mirror of u16le: U+03A3 becomes 03 A3, and an ASCII letter gets its NUL first. Which half
// holds the NULs is what can tell the two orders apart without a mark.
std::string u16be(const std::u16string& text) {
  std::string s;
  for (char16_t c : text) s += static_cast<char>(c >> 8), s += static_cast<char>(c & 0xFF);
  return s;
}
std::u16string repeat(const std::u16string& s, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The two limits come last with defaults, so most rows leave them out. A row that sets only
// sniffBytes must still spell out maxLine, hence the 255 before each window size.
struct DecodeCase {
  const char* what;
  std::string text;
  // In page codes, not UTF-8. An empty list means no line at all, while {""} means one empty line.
  Lines lines;
  // Counted in characters, not bytes: three é of two bytes each, cut at 2, leave two. What is over
  // the limit is dropped, not carried to the next line: "abcdef\nxy" at 3 gives "abc" and "xy".
  std::size_t maxLine = 255;
  // How much of the text is weighed when telling the encoding. The default of 1 MiB is larger than
  // every text in the table, so only rows with a small value have bytes past the window.
  std::size_t sniffBytes = std::size_t{1} << 20;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. Without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

// Feeds the text in pieces of `piece` bytes, taking lines as soon as they are ready.
Lines decodeInPieces(const std::string& text, std::size_t piece, const pc::TextDecodeOptions& options) {
  // One decoder sees all the pieces, because a character, a CR LF pair or the choice of encoding
  // may be spread over several feeds.
  pc::TextDecoder dec(options);
  Lines lines;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    // substr shortens the last piece by itself: 8 bytes in pieces of 3 go in as 3, 3 and 2. An
    // empty text skips the loop and reaches finish() without any feed.
    dec.feed(std::string_view(text).substr(at, piece));
    while (auto line = dec.takeLine()) lines.push_back(*line);
  }
  // Lines must be drained once more after this. In "A\nB" the B could still grow until the decoder
  // is told that no more bytes come, so it is ready only now.
  dec.finish();
  while (auto line = dec.takeLine()) lines.push_back(*line);
  return lines;
}

// Holds no state; it ties the row type to the test, so that each row runs and fails as a test of
// its own.
class DecodeText : public ::testing::TestWithParam<DecodeCase> {};

// Each row is checked by two routes, decodeText on the whole text and a TextDecoder fed in pieces.
// Both must give the same lines, so where a read happens to end can't change the result.
TEST_P(DecodeText, LinesWholeAndInPieces) {
  const DecodeCase& c = GetParam();
  // The page is left at its default, which the expected values made with cp() take to be 437.
  pc::TextDecodeOptions options;
  options.maxLine = c.maxLine;
  options.sniffBytes = c.sniffBytes;
  EXPECT_EQ(pc::decodeText(c.text, options), c.lines);
  // Pieces of 1 split every multi-byte character and CR LF; 3 and 7 also cut UTF-16 units in half.
  // 512 takes most rows whole but splits the longest, 40 times 9 units or 720 bytes, into 512 and
  // 208.
  for (std::size_t piece : {1, 2, 3, 7, 512})
    EXPECT_EQ(decodeInPieces(c.text, piece, options), c.lines) << "pieces of " << piece;
}

// Units outside ASCII hold no NUL, so the text tests the NUL count on a mixture: 35 of its 42
// units are ASCII and have one. The seven Greek letters are all in code page 437, so none becomes
// a "?".
const std::u16string kGreek = u"Greek\r\nEnglish\r\n\u03A3\u03C4\u03B1\r\nto the\r\n\u03C0\u03B1\u03B4\u03B5\r\nchild\r\n";
const Lines kGreekLines = {"Greek", "English", cp("\u03A3\u03C4\u03B1"), "to the", cp("\u03C0\u03B1\u03B4\u03B5"), "child"};
const std::u16string kCyrillic = u"Russian\r\nEnglish\r\n\u0432\u043E\u0434\u0430\r\nwater\r\n";

// A hex escape takes in every hex digit after it, so literals are split before letters such as c
// or e: "\x82" "cole". Texts with a NUL are given their length. Rows come in pairs around a limit:
// 2 NULs in 8 bytes make UTF-16, 2 in 12 do not; four bad bytes after one é turn the text into
// single bytes when the window is 6, but each becomes a "?" when it is 2, because only the é was
// weighed.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeText,
    ::testing::Values(
        // Lines and their ends, in the single-byte code page.
        DecodeCase{"nothing", "", {}},
        DecodeCase{"a lone line end", "\n", {""}},
        DecodeCase{"a last line without a line end", "A\nB", {"A", "B"}},
        DecodeCase{"CR LF, LF and CR, a blank CR LF", "A\r\nB\n\r\nw\rt\n", {"A", "B", "", "w", "t"}},
        DecodeCase{"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        DecodeCase{"CR LF CR LF", "a\r\n\r\n", {"a", ""}},
        DecodeCase{"a long line is cut", "abcdef\nxy", {"abc", "xy"}, 3},
        DecodeCase{"NUL and 255 are characters", std::string("w\0x\r\nt\xFF", 7), {std::string("w\0x", 3), "t\xFF"}},
        DecodeCase{"code page bytes", "\x82" "cole\r\n", {"\x82" "cole"}},
        // The end-of-file mark.
        DecodeCase{"the mark ends the text", "A\r\nv\x1A" "more\r\nlost\r\n", {"A", "v"}},
        DecodeCase{"a mark at a line start leaves no line", "A\r\n\x1A" "B", {"A"}},
        DecodeCase{"a mark after CR", "A\r\x1A\n", {"A"}},
        DecodeCase{"a mark in UTF-8", "\xC3\xA9\x1A" "x\n", {"\x82"}},
        DecodeCase{"a mark in UTF-16", bytes({0xFF, 0xFE, 'A', 0, 26, 0, 'B', 0}), {"A"}},
        DecodeCase{"a mark before the first byte above 127", "a\x1A\xC3\xA9", {"a"}},
        // UTF-8 or the single-byte code page, told apart from the first byte above 127.
        DecodeCase{"UTF-8 without a byte-order mark", "\xC3\xA9" "cole\ns\xC5\x93ur\n", {cp("école"), "s?ur"}},
        DecodeCase{"a byte-order mark is passed over", "\xEF\xBB\xBF" "A\n\xC3\xA9", {"A", "\x82"}},
        DecodeCase{"a bad byte beside a valid character: UTF-8", "caf\xE9\xC3\xA9\n", {"caf?\x82"}},
        DecodeCase{"a character cut by the end of the text beside a valid one: UTF-8", "ab\xC3\xA9\xC3", {"ab\x82?"}},
        DecodeCase{"more bad bytes than a valid character outweighs: single bytes", "caf\xE9\xC3\xA9\xFF\xFE\xFD\n",
                   {"caf\xE9\xC3\xA9\xFF\xFE\xFD"}},
        DecodeCase{"a character cut by the end of the window: UTF-8", "\xC3\xA9\xC3\xA9", {"\x82\x82"}, 255, 3},
        DecodeCase{"bad bytes past the window: a cut sequence and a byte that starts none", "\xC3\xA9\xC3" "A\xFF" "b", {"\x82?A?b"}, 255, 2},
        DecodeCase{"bad bytes just inside the window", "\xC3\xA9\xFF\xFE\xFD\xFC" "b", {"\xC3\xA9\xFF\xFE\xFD\xFC" "b"}, 255, 6},
        DecodeCase{"the same bad bytes past the window", "\xC3\xA9\xFF\xFE\xFD\xFC" "b", {"\x82????b"}, 255, 2},
        DecodeCase{"a character cut at the end after a byte-order mark", "\xEF\xBB\xBF" "a\xC3", {"a?"}},
        DecodeCase{"UTF-8 lines are cut by characters", "\xC3\xA9\xC3\xA9\xC3\xA9\nx", {"\x82\x82", "x"}, 2},
        // Combining accents.
        DecodeCase{"an accent after a letter", "\xEF\xBB\xBF" "e\xCC\x81" "cole", {cp("école")}},
        DecodeCase{"an accent as the first byte above 127", "franc\xCC\xA7" "ais\ngar\xC3\xA7on", {cp("français"), cp("garçon")}},
        DecodeCase{"a second accent without a composed form", "e\xCC\x81\xCC\x81", {"\x82?"}},
        DecodeCase{"an accent with nothing before it", "\xCC\x81" "a", {"?a"}},
        DecodeCase{"an accent after a line end", "e\n\xCC\x81", {"e", "?"}},
        DecodeCase{"a capital N and a combining tilde", "\xEF\xBB\xBF" "ESPAN\xCC\x83" "A\n", {"ESPA\xA5" "A"}},
        // UTF-16.
        DecodeCase{"UTF-16 LE with a byte-order mark", "\xFF\xFE" + u16le(u"\u00E9cole\r\nA"), {cp("école"), "A"}},
        DecodeCase{"UTF-16 BE with a byte-order mark", "\xFE\xFF" + u16be(u"\u00E9cole\r\nA"), {cp("école"), "A"}},
        DecodeCase{"UTF-16 LE without one", u16le(u"English\r\n\u00E9cole\r\n"), {"English", cp("école")}},
        DecodeCase{"UTF-16 BE without one", u16be(u"English\r\n\u00E9cole\r\n"), {"English", cp("école")}},
        DecodeCase{"UTF-16 LE without one, Greek", u16le(kGreek), kGreekLines},
        DecodeCase{"UTF-16 BE without one, Greek", u16be(kGreek), kGreekLines},
        DecodeCase{"UTF-16 LE without one, Cyrillic", u16le(kCyrillic), {"Russian", "English", "????", "water"}},
        DecodeCase{"UTF-16 BE without one, Cyrillic", u16be(kCyrillic), {"Russian", "English", "????", "water"}},
        DecodeCase{"UTF-16 longer than the head", u16le(repeat(u"English\r\n", 40)), Lines(40, "English")},
        DecodeCase{"UTF-16 decomposed accent", "\xFF\xFE" + u16le(u"e\u0301"), {"\x82"}},
        DecodeCase{"surrogates: a pair, a high half before a letter, a lone low half, a last odd byte",
                   bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8, 'A', 0, 0x00, 0xDC, 'B', 0, 'C'}),
                   {"???B"}},
        DecodeCase{"a high half at the end", bytes({0xFF, 0xFE, 'A', 0, 0x3D, 0xD8}), {"A?"}},
        // How many NULs make UTF-16 without a byte-order mark.
        DecodeCase{"NULs in a quarter of the bytes", std::string("A\0B\0CDEF", 8), {"AB??"}},
        DecodeCase{"NULs in fewer", std::string("A\0B\0CDEFGHIJ", 12), {std::string("A\0B\0CDEFGHIJ", 12)}},
        DecodeCase{"NULs in both halves", std::string("A\0\0B", 4), {std::string("A\0\0B", 4)}},
        DecodeCase{"fewer than four bytes", std::string("A\0", 2), {std::string("A\0", 2)}}));

// Every decoded character becomes a code of the page given, composed accents included, whatever
// the page; bytes of the single-byte code page are codes already.
TEST(DecodeTextCodes, CharactersBecomeCodesOfThePageGiven) {
  pc::TextDecodeOptions options;
  // 852 is chosen because it has ř, which 437 lacks, and lacks ñ, which 437 has: a decoder that
  // ignored the option would fail on both.
  options.page = pc::CodePage::byNumber(852);
  // An ASSERT, not an EXPECT, because the next line dereferences the pointer.
  ASSERT_NE(options.page, nullptr);
  // The code is asked of the page itself, so the expected value needs no number written by hand.
  const std::string r(1, static_cast<char>(options.page->fromUnicode(U'\u0159')));  // ř
  // The extra parentheses around Lines{...} keep the macro from splitting its argument at the
  // comma.
  EXPECT_EQ(pc::decodeText("\xC5\x99\n\xC3\xB1", options), (Lines{r, "?"}));  // ř, and ñ, which 852 lacks
  // Letter and accent must be joined before the page is looked up: r and U+030C make ř, which has
  // a code, while the accent alone would leave "r?".
  EXPECT_EQ(pc::decodeText("\xEF\xBB\xBF" "r\xCC\x8C" "eka", options), (Lines{r + "eka"}));
  EXPECT_EQ(pc::decodeText("\xFF\xFE" + u16le(u"\u0159\u00F1"), options), (Lines{r + "?"}));
  // Both are continuation bytes with no lead byte, so there is no valid UTF-8 character and the
  // bytes pass through unchanged.
  EXPECT_EQ(pc::decodeText("\x82\x81", options), (Lines{"\x82\x81"}));
}

}  // namespace

namespace {

// Text that is not UTF-8: the PC's code page 437, or another 8-bit set as other systems and older
// editors wrote it, told apart by the letters the bytes above 127 make in each.
struct SingleByteCase {
  const char* what;
  std::string text;
  // Compared as text with eightBitSetName(), so the spelling must match that function's exactly.
  const char* read;  // the set it is read in
  // False in one row only: 0xF1 is ñ in Windows-1252 but ń in Windows-1250, and "señor" and
  // "mañana" offer no other letter to decide by.
  bool sure = true;  // and whether that is a sure guess
};

void PrintTo(const SingleByteCase& c, std::ostream* os) { *os << c.what; }

// A fixture takes a single parameter type, so these rows need their own.
class SingleByteSets : public ::testing::TestWithParam<SingleByteCase> {};

// Calls the guess directly, without a decoder, so a failure here lies in telling the sets apart
// and not in the handling of lines.
TEST_P(SingleByteSets, EachReadInTheSetItsLettersMakeSense) {
  const SingleByteCase& c = GetParam();
  // Plain char may be signed, which would make 0xE9 negative; the guess works on values from 0 to
  // 255.
  const auto* p = reinterpret_cast<const std::uint8_t*>(c.text.data());
  // The span only views the row's text and takes the length from the string, so no terminator is
  // relied on.
  const pc::EightBitGuess g = pc::guessEightBitSet(std::span(p, c.text.size()));
  // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
  EXPECT_STREQ(pc::eightBitSetName(g.set), c.read);
  EXPECT_EQ(g.sure, c.sure);
}

// Each written in its set with Python's codecs.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleByteSets,
    ::testing::Values(
        SingleByteCase{"French, Windows", "coffee\x0D\x0A" "caf\xE9\x0D\x0Aschool\x0D\x0A\xE9" "cole\x0D\x0A", "Windows-1252"},
        SingleByteCase{"French, 437", "coffee\x0D\x0A" "caf\x82\x0D\x0Aschool\x0D\x0A\x82" "cole\x0D\x0A" "boy\x0D\x0Agar\x87on\x0D\x0A", "code page 437"},
        SingleByteCase{"German, Windows", "greetings\x0D\x0AGr\xFC\xDF" "e\x0D\x0AM\xFCller\x0D\x0A", "Windows-1252"},
        SingleByteCase{"German, 437", "greetings\x0D\x0AGr\x81\xE1" "e\x0D\x0AM\x81ller\x0D\x0A", "code page 437"},
        // One letter twice: ñ, or Polish ń? The reading taken is said to be a guess.
        SingleByteCase{"Spanish, Windows", "se\xF1or\x0D\x0Ama\xF1" "ana\x0D\x0A", "Windows-1252", false},
        SingleByteCase{"Spanish, 437", "se\xA4or\x0D\x0Ama\xA4" "ana\x0D\x0A", "code page 437"},
        SingleByteCase{"Windows quotes and a ligature among accents", "aujourd\x92hui \x93oui\x94 c\x9Cur caf\xE9 \xE9t\xE9\x0D\x0A", "Windows-1252"},
        SingleByteCase{"Portuguese, 850", "English\x0D\x0APortuguese\x0D\x0A" "bread\x0D\x0Ap\xC6o\x0D\x0Aheart\x0D\x0A" "cora\x87\xC6o\x0D\x0Alemons\x0D\x0Alim\xE4" "es\x0D\x0A", "code page 850"},
        SingleByteCase{"Polish, 852", "English\x0D\x0APolish\x0D\x0A" "book\x0D\x0Aksi\xA5\xBEka\x0D\x0A" "bridge\x0D\x0Amost\x0D\x0Awhite\x0D\x0A" "bia\x88y\x0D\x0Alittle\x0D\x0Ama\x88o\x0D\x0A" "face\x0D\x0Atwarz\x0D\x0A" "friday\x0D\x0Api\xA5tek\x0D\x0A", "code page 852"},
        SingleByteCase{"Polish, Windows", "English\x0D\x0APolish\x0D\x0A" "book\x0D\x0Aksi\xB9\xBFka\x0D\x0Awhite\x0D\x0A" "bia\xB3y\x0D\x0Alittle\x0D\x0Ama\xB3o\x0D\x0A" "friday\x0D\x0Api\xB9tek\x0D\x0A" "beautiful\x0D\x0Api\xEAkny\x0D\x0A", "Windows-1250"},
        SingleByteCase{"Polish, ISO", "English\x0D\x0APolish\x0D\x0A" "book\x0D\x0Aksi\xB1\xBFka\x0D\x0Awhite\x0D\x0A" "bia\xB3y\x0D\x0Alittle\x0D\x0Ama\xB3o\x0D\x0A" "friday\x0D\x0Api\xB1tek\x0D\x0Awho\x0D\x0Akto\xB6\x0D\x0A", "ISO-8859-2"},
        SingleByteCase{"Czech, 852", "English\x0D\x0A" "Czech\x0D\x0Ariver\x0D\x0A\xFD" "eka\x0D\x0A" "four\x0D\x0A\x9Fty\xFDi\x0D\x0Ahorse\x0D\x0Ak\x85\xE5\x0D\x0A", "code page 852"},
        SingleByteCase{"Russian, 866", "English\x0D\x0ARussian\x0D\x0Awater\x0D\x0A\xA2\xAE\xA4\xA0\x0D\x0A" "book\x0D\x0A\xAA\xAD\xA8\xA3\xA0\x0D\x0Ahouse\x0D\x0A\xA4\xAE\xAC\x0D\x0Amilk\x0D\x0A\xAC\xAE\xAB\xAE\xAA\xAE\x0D\x0A", "code page 866"},
        SingleByteCase{"Russian, Windows", "English\x0D\x0ARussian\x0D\x0Awater\x0D\x0A\xE2\xEE\xE4\xE0\x0D\x0A" "book\x0D\x0A\xEA\xED\xE8\xE3\xE0\x0D\x0Ahouse\x0D\x0A\xE4\xEE\xEC\x0D\x0Amilk\x0D\x0A\xEC\xEE\xEB\xEE\xEA\xEE\x0D\x0A", "Windows-1251"},
        SingleByteCase{"Russian, KOI8-R", "English\x0D\x0ARussian\x0D\x0Awater\x0D\x0A\xD7\xCF\xC4\xC1\x0D\x0A" "book\x0D\x0A\xCB\xCE\xC9\xC7\xC1\x0D\x0Ahouse\x0D\x0A\xC4\xCF\xCD\x0D\x0Amilk\x0D\x0A\xCD\xCF\xCC\xCF\xCB\xCF\x0D\x0A", "KOI8-R"},
        SingleByteCase{"Greek, 737", "English\x0D\x0AGreek\x0D\x0Asoul\x0D\x0A\xAF\xAC\xAE\xE3\x0D\x0Awater\x0D\x0A\xA4\x9C\xA8\xE6\x0D\x0Ahouse\x0D\x0A\xA9\xA7\xE5\xAB\xA0\x0D\x0Asea\x0D\x0A\x9F\xE1\xA2\x98\xA9\xA9\x98\x0D\x0A" "friend\x0D\x0A\xAD\xE5\xA2\xA6\xAA\x0D\x0A" "bread\x0D\x0A\xAF\xE0\xA3\xE5\x0D\x0A", "code page 737"},
        SingleByteCase{"Greek, Windows", "English\x0D\x0AGreek\x0D\x0Asoul\x0D\x0A\xF8\xF5\xF7\xDE\x0D\x0Awater\x0D\x0A\xED\xE5\xF1\xFC\x0D\x0Ahouse\x0D\x0A\xF3\xF0\xDF\xF4\xE9\x0D\x0A", "Windows-1253"},
        SingleByteCase{"Turkish, 857", "English\x0D\x0ATurkish\x0D\x0A" "door\x0D\x0Akap\x8D\x0D\x0Aschool\x0D\x0Aokul\x0D\x0A" "beautiful\x0D\x0Ag\x81zel\x0D\x0Ayes\x0D\x0A" "evet\x0D\x0Asea\x0D\x0A" "deniz\x0D\x0Athank you\x0D\x0Ate\x9F" "ekk\x81r\x0D\x0A", "code page 857"},
        SingleByteCase{"Lithuanian, 775", "English\x0D\x0ALithuanian\x0D\x0Awater\x0D\x0Avanduo\x0D\x0A" "book\x0D\x0Aknyga\x0D\x0Athank you\x0D\x0A" "a\xD1i\xD7\x0D\x0Asun\x0D\x0Asaul\xD3\x0D\x0Agood\x0D\x0Ageras\x0D\x0A" "beautiful\x0D\x0Agra\xD8us\x0D\x0A", "code page 775"},
        SingleByteCase{"a 437 box around words", "\xC9\xCD\xCD\xCD\xCD\xCD\xBB\x0D\x0A\xBA words \xBA\x0D\x0A\xC8\xCD\xCD\xCD\xCD\xCD\xBC\x0D\x0A", "code page 437"},
        SingleByteCase{"437 shading and lines", "\xB0\xB1\xB2\xDB \xC4\xC4\xC4\xC4 \xB3\x0D\x0A", "code page 437"},
        SingleByteCase{"one letter is too little to leave 437", "t\xFF\x0D\x0A", "code page 437"},
        SingleByteCase{"no byte above 127", "plain\x0D\x0A", "code page 437"}));

// How many bad bytes UTF-8 may have, and what they become.
TEST(DecodeUtf8, AFewBadBytesAreEachAQuestionMark) {
  // Each is two bytes in UTF-8 and has a code in page 437, so any "?" in a result comes from a bad
  // byte.
  const std::string ten = "\xC3\xA9\xC3\xA8\xC3\xA7\xC3\xA0\xC3\xB9\xC3\xAA\xC3\xAB\xC3\xAF\xC3\xB4\xC3\xBB";  // é è ç à ù ê ë ï ô û
  const std::string sixty = ten + ten + ten + ten + ten + ten;
  // A valid character of two bytes carries three bad bytes, not four; one of three bytes eight.
  EXPECT_EQ(pc::decodeText("\xC3\xA9 \xE9\xE8\xE7"), (Lines{cp("é ???")}));
  // The fourth bad byte tips the whole text, not just its bad part: even the valid é stays as its
  // two bytes C3 A9.
  EXPECT_EQ(pc::decodeText("\xC3\xA9 \xE9\xE8\xE7\xE0"), (Lines{"\xC3\xA9 \xE9\xE8\xE7\xE0"}));
  // U+2500 is code 0xC4 in page 437, and 0xFF can't occur in UTF-8, so each of the eight counts as
  // bad by itself.
  EXPECT_EQ(pc::decodeText("\xE2\x94\x80 \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), (Lines{"\xC4 ????????"}));
  // Ten valid characters carry thirty.
  EXPECT_EQ(pc::decodeText(ten + "\ncaf\xE9\nx"), (Lines{cp("éèçàùêëïôû"), "caf?", "x"}));
  // A sequence cut short by a line end or a letter: its bytes, each a "?", and the line end or the
  // letter kept; a byte that starts nothing; a cut sequence at the end.
  // Sixty valid characters carry six bad bytes.
  EXPECT_EQ(pc::decodeText(sixty + "\xE2\x80\nA\xE2\x80" "b\xFF\xE2"),
            (Lines{cp("éèçàùêëïôûéèçàùêëïôûéèçàùêëïôûéèçàùêëïôûéèçàùêëïôûéèçàùêëïôû") + "??", "A??b??"}));
}

// Lines are taken as char32_t with takeUnicodeLine(). What their values mean depends on the
// encoding found, so every check compares the two together.
TEST(DecodeUnicodeLines, CharactersKeptAndSingleBytesAsTheyAre) {
  pc::TextDecodeOptions options;
  // Skips the conversion to page codes, so characters that 437 lacks are kept instead of becoming
  // "?".
  options.unicodeLines = true;
  auto lines = [&](const std::string& text) {
    pc::TextDecoder dec(options);
    dec.feed(text);
    dec.finish();
    std::vector<std::u32string> out;
    while (auto line = dec.takeUnicodeLine()) out.push_back(*line);
    // Read after finish() and the last line, when the whole text has been seen and the choice of
    // encoding is settled.
    return std::pair(out, dec.encoding());
  };
  // Neither the Cyrillic word nor U+2019 is in page 437. The second line has no line end and comes
  // out through finish().
  EXPECT_EQ(lines("\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0\r\n\xE2\x80\x99"),
            std::pair(std::vector<std::u32string>{U"вода", U"\u2019"}, pc::TextEncoding::kUtf8));
  // The bytes are read as Windows-1252, where 0xE9 is é and 0x9C is œ, so the lines hold real
  // characters.
  EXPECT_EQ(lines("caf\xE9\r\n\xE9" "cole c\x9Cur"),
            std::pair(std::vector<std::u32string>{U"café", U"école cœur"}, pc::TextEncoding::kEightBit));
  // Here each byte is only widened: 0x82 stays the value 0x82 and does not become é. A caller must
  // look at encoding() before taking values above 127 as Unicode.
  EXPECT_EQ(lines("\x82" "cole\xFF"), std::pair(std::vector<std::u32string>{U"\x82" "cole\xFF"}, pc::TextEncoding::kSingleByte));
}

}  // namespace
