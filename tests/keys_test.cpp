// The key translation every host shares: typed text and characters as the PC's codes, and Ctrl
// with a key.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/codepage.h"

namespace {

using pc::key::kNoScan;

struct TextCase {
  const char* what;
  std::string utf8;
  std::vector<int> codes;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class TypedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TypedText, Codes) {
  std::vector<int> out{99};  // appended to what is there
  pc::key::textCodes(GetParam().utf8, pc::CodePage::cp437(), out);
  std::vector<int> want{99};
  want.insert(want.end(), GetParam().codes.begin(), GetParam().codes.end());
  EXPECT_EQ(out, want);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TypedText,
    ::testing::Values(TextCase{"a letter", "a", {'a'}}, TextCase{"digits and a comma", "87,9", {'8', '7', ',', '9'}},
                      TextCase{"e acute", "\u00e9", {130}}, TextCase{"a ring", "\u00e5", {134}},
                      TextCase{"house, code 127", "\u2302", {127}}, TextCase{"no-break space", "\u00a0", {255}},
                      TextCase{"letters around an accent", "1\u00e92", {'1', 130, '2'}}));

// A letter and the combining accents that follow it are one character where the page has it.
INSTANTIATE_TEST_SUITE_P(
    CombiningAccents, TypedText,
    ::testing::Values(TextCase{"e acute", "e\u0301", {130}}, TextCase{"A ring", "A\u030a", {143}},
                      TextCase{"o diaeresis, x", "o\u0308x", {148, 'x'}},
                      TextCase{"a ring, b", "a\u030a" "b", {134, 'b'}},
                      TextCase{"no x circumflex", "x\u0302", {'x', 0, kNoScan}},
                      TextCase{"q acute, then a letter", "q\u0301" "a", {'q', 0, kNoScan, 'a'}},
                      TextCase{"an accent alone", "\u0301", {0, kNoScan}},
                      TextCase{"an accent first", "\u0301x", {0, kNoScan, 'x'}},
                      TextCase{"a second accent that does not combine", "a\u0308\u0301", {132, 0, kNoScan}},
                      TextCase{"an accent after a key without a character", "\u20ac\u0301", {0, kNoScan, 0, kNoScan}}));

// The pictures of the control codes and characters the page lacks are keys without a character,
// which the prompts refuse with the beep.
INSTANTIATE_TEST_SUITE_P(
    WithoutACharacter, TypedText,
    ::testing::Values(TextCase{"heart, code 3", "\u2665", {0, kNoScan}}, TextCase{"note, code 13", "\u266a", {0, kNoScan}},
                      TextCase{"left arrow, code 27", "\u2190", {0, kNoScan}},
                      TextCase{"inverse bullet, code 8", "\u25d8", {0, kNoScan}},
                      TextCase{"smiley, code 1", "\u263a", {0, kNoScan}}, TextCase{"euro sign", "\u20ac", {0, kNoScan}},
                      TextCase{"CJK", "\u4f60", {0, kNoScan}}, TextCase{"emoji", "\U0001F600", {0, kNoScan}},
                      TextCase{"a heart between letters", "a\u2665" "b", {'a', 0, kNoScan, 'b'}},
                      TextCase{"digits and characters the page lacks", "1\u20ac" "2\u266a",
                               {'1', 0, kNoScan, '2', 0, kNoScan}},
                      TextCase{"control characters", "\x01\x1b\x7f", {0, kNoScan, 0, kNoScan, 0, kNoScan}},
                      TextCase{"Ctrl-A and a byte of no character", "\x01\xff", {0, kNoScan, 0, kNoScan}}));

// Pasted text: line ends are Enter once each, tabs Tab.
INSTANTIATE_TEST_SUITE_P(
    LineEndsAndTabs, TypedText,
    ::testing::Values(TextCase{"CR LF, LF, Tab", "ab\r\ncd\n\t", {'a', 'b', 13, 'c', 'd', 13, 9}},
                      TextCase{"CR alone", "a\rb", {'a', 13, 'b'}}, TextCase{"two CR", "\r\r", {13, 13}},
                      TextCase{"LF CR", "\n\r", {13, 13}}, TextCase{"CR LF twice", "\r\n\r\n", {13, 13}}));

// Bytes that are not UTF-8: one key without a character each, the next byte starting afresh.
INSTANTIATE_TEST_SUITE_P(
    BrokenUtf8, TypedText,
    ::testing::Values(TextCase{"a byte of no character", "\xff", {0, kNoScan}},
                      TextCase{"Latin-1 e acute, then a", "\xe9" "a", {0, kNoScan, 'a'}},
                      TextCase{"a lead byte cut by a letter", "\xc3" "a", {0, kNoScan, 'a'}},
                      TextCase{"cut at the end", "x\xe2\x82", {'x', 0, kNoScan}},
                      TextCase{"surrogate", "\xed\xa0\x80", {0, kNoScan}}));

// Keys as a host receives them, one event at a time: an accent that comes on its own composes
// with the character before it while that is still held, never with one handed over or with a
// key that is no character.
TEST(KeyQueue, AccentInAnEventOfItsOwn) {
  const pc::CodePage& page = pc::CodePage::cp437();
  using V = std::vector<int>;
  pc::key::KeyQueue q;
  q.text("e", page);
  q.text("\u0301", page);  // two text events: e, then the accent
  EXPECT_EQ(q.codes(), (V{130}));
  q.character(U'a', page);
  q.character(0x30A, page);  // two characters
  q.text("b\u0308", page);
  EXPECT_EQ(q.take(), (V{130, 134, 'b', 0, kNoScan}));

  q.text("o", page);
  EXPECT_EQ(q.take(), (V{'o'}));  // handed to the machine
  q.text("\u0308", page);
  EXPECT_EQ(q.take(), (V{0, kNoScan}));

  q.text("u", page);
  q.key({0, pc::key::kLeft});
  q.text("\u0308", page);
  EXPECT_EQ(q.take(), (V{'u', 0, pc::key::kLeft, 0, kNoScan}));

  q.text("u", page);
  q.key({});  // a key that gives the PC nothing (Shift alone)
  q.text("\u0308", page);
  EXPECT_EQ(q.take(), (V{129}));

  q.text("\r", page);  // a line end split between two events is one Enter
  q.text("\n", page);
  q.text("n\u0303", page);
  EXPECT_EQ(q.take(), (V{13, 164}));
}

TEST(TypedCharacter, CodeInThePageOrAKeyWithoutACharacter) {
  struct Case {
    char32_t ch;
    std::vector<int> codes;
  };
  for (const Case& c : {Case{U'a', {'a'}}, Case{U' ', {' '}}, Case{U'~', {'~'}}, Case{U'\u00e9', {130}},
                        Case{U'\u00a0', {255}}, Case{U'\u2302', {127}}, Case{U'\u2665', {0, kNoScan}},
                        Case{U'\u20ac', {0, kNoScan}}, Case{U'\r', {0, kNoScan}}, Case{0x7F, {0, kNoScan}},
                        Case{0x301, {0, kNoScan}}}) {
    std::vector<int> out;
    pc::key::characterCodes(c.ch, pc::CodePage::cp437(), out);
    EXPECT_EQ(out, c.codes) << "U+" << std::hex << static_cast<unsigned>(c.ch);
  }
}

// A character the page lacks is typed as the one character a file's text takes for it; an
// equivalent of several characters is no key's.
TEST(TypedText, PlainEquivalentOfOneCharacterInThePage) {
  const pc::CodePage& cp852 = *pc::CodePage::byNumber(852);
  struct Case {
    const char* what;
    const pc::CodePage& page;
    std::string utf8;
    std::vector<int> codes;
  };
  for (const Case& c : {Case{"s comma below is s cedilla", cp852, "\u0219", {cp852.fromUnicode(U'\u015f')}},
                        Case{"T comma below is T cedilla", cp852, "\u021a", {cp852.fromUnicode(U'\u0162')}},
                        Case{"s, combining comma below", cp852, "s\u0326", {cp852.fromUnicode(U'\u015f')}},
                        Case{"right single quotation mark", pc::CodePage::cp437(), "a\u2019b", {'a', '\'', 'b'}},
                        Case{"double quotation marks", pc::CodePage::cp437(), "\u201c\u201d", {'"', '"'}},
                        Case{"not in 437 either way", pc::CodePage::cp437(), "\u0219", {0, kNoScan}},
                        Case{"ellipsis, three characters", pc::CodePage::cp437(), "\u2026", {0, kNoScan}}}) {
    std::vector<int> out;
    pc::key::textCodes(c.utf8, c.page, out);
    EXPECT_EQ(out, c.codes) << c.what;
  }
}

TEST(CtrlWithAKey, ControlCodeOfTheLetterOrBracket) {
  struct Case {
    char32_t ch;
    int code;
  };
  for (const Case& c : {Case{'a', 1}, Case{'A', 1}, Case{'c', 3}, Case{'C', 3}, Case{'g', 7}, Case{'j', 10},
                        Case{'l', 12}, Case{'n', 14}, Case{'z', 26}, Case{'Z', 26},
                        // the codes of Backspace, Tab, Enter and Esc, as on the PC
                        Case{'h', 8}, Case{'H', 8}, Case{'i', 9}, Case{'m', 13}, Case{'[', 27},
                        Case{'\\', 28}, Case{']', 29},
                        // no control code
                        Case{'1', 0}, Case{'@', 0}, Case{'^', 0}, Case{'`', 0}, Case{'{', 0},
                        Case{'}', 0}, Case{U'\u00e9', 0}})
    EXPECT_EQ(pc::key::ctrlCode(c.ch), c.code) << static_cast<char>(c.ch);
}

TEST(PcKeys, ModifiersChangeTheCodes) {
  using pc::key::PcKey;
  using V = std::vector<int>;
  EXPECT_EQ(pc::key::pcCodes(PcKey::Tab, true, false, false), (V{0, pc::key::kShiftTab}));
  EXPECT_EQ(pc::key::pcCodes(PcKey::F4, false, false, false), (V{0, pc::key::kF4}));
  EXPECT_EQ(pc::key::pcCodes(PcKey::F4, false, false, true), (V{0, 107}));  // Alt+F4
  EXPECT_EQ(pc::key::pcCodes(PcKey::Centre, false, false, false), (V{0, pc::key::kCentre}));
  EXPECT_EQ(pc::key::pcCodes(PcKey::Centre, false, false, true), (V{0, 0}));
  EXPECT_EQ(pc::key::pcCodes(PcKey::Enter, true, true, false), (V{pc::key::kCtrlEnter}));
  EXPECT_EQ(pc::key::pcCodes(PcKey::Esc, false, true, false), (V{pc::key::kEsc}));
}

}  // namespace
