// The page's keys and typed text as PC key codes, and the command line of a start.
#include "platform/web/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::key::kNoScan;

struct PageKeyCase {
  const char* key;  // KeyboardEvent.key
  bool ctrl, alt, shift;
  std::vector<int> codes;  // empty: not the program's key, the browser keeps it
};

void PrintTo(const PageKeyCase& c, std::ostream* os) {
  *os << c.key << (c.ctrl ? " with Ctrl" : "") << (c.alt ? " with Alt" : "") << (c.shift ? " with Shift" : "");
}

class PageKeys : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, Translate) {
  const auto& c = GetParam();
  std::vector<int> out;
  EXPECT_EQ(pc::web::keyCodes(c.key, c.ctrl, c.alt, c.shift, out), !c.codes.empty());
  EXPECT_EQ(out, c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageKeys,
    ::testing::Values(
        PageKeyCase{"Enter", false, false, false, {13}}, PageKeyCase{"Backspace", false, false, false, {8}},
        PageKeyCase{"Tab", false, false, false, {9}}, PageKeyCase{"Escape", false, false, false, {27}},
        PageKeyCase{"c", true, false, false, {3}}, PageKeyCase{"C", true, false, false, {3}},
        PageKeyCase{"Enter", false, false, true, {13}}, PageKeyCase{"Tab", false, false, true, {0, 15}},
        PageKeyCase{"A", false, false, true, {'A'}},
        PageKeyCase{"a", true, false, false, {1}}, PageKeyCase{"Cancel", true, false, false, {3}},
        PageKeyCase{"F3", false, false, false, {0, 61}}, PageKeyCase{"F1", false, false, false, {0, 59}},
        PageKeyCase{"F10", false, false, false, {0, 68}}, PageKeyCase{"F12", false, false, false, {0, 134}},
        PageKeyCase{"Home", false, false, false, {0, 71}}, PageKeyCase{"ArrowUp", false, false, false, {0, 72}},
        PageKeyCase{"ArrowLeft", false, false, false, {0, 75}}, PageKeyCase{"ArrowRight", false, false, false, {0, 77}},
        PageKeyCase{"End", false, false, false, {0, 79}}, PageKeyCase{"ArrowDown", false, false, false, {0, 80}},
        PageKeyCase{"Insert", false, false, false, {0, 82}}, PageKeyCase{"Delete", false, false, false, {0, 83}},
        PageKeyCase{"a", false, false, false, {'a'}}, PageKeyCase{" ", false, false, false, {32}},
        PageKeyCase{"?", false, false, false, {'?'}}, PageKeyCase{"é", false, false, false, {130}},
        PageKeyCase{"å", false, false, false, {134}}, PageKeyCase{"Ö", false, false, false, {153}},
        PageKeyCase{"€", false, false, false, {0, kNoScan}}, PageKeyCase{"你", false, false, false, {0, kNoScan}},
        PageKeyCase{"😀", false, false, false, {0, kNoScan}},
        // AltGr letters arrive with Ctrl and Alt held: the character counts.
        PageKeyCase{"@", true, true, false, {'@'}},
        // The browser's own: modifiers, dead keys, input methods, Ctrl shortcuts without a
        // control code, Alt+Enter (full screen), Ctrl+Shift with a letter (paste, tools).
        PageKeyCase{"Shift", false, false, false, {}}, PageKeyCase{"Dead", false, false, false, {}},
        PageKeyCase{"Process", false, false, false, {}}, PageKeyCase{"Unidentified", false, false, false, {}},
        PageKeyCase{"+", true, false, false, {}}, PageKeyCase{"Enter", false, true, false, {}},
        PageKeyCase{"V", true, false, true, {}}, PageKeyCase{"I", true, false, true, {}}));

TEST(PageText, ComposedAccentsAndCharactersWithoutACodePage437Form) {
  using V = std::vector<int>;
  EXPECT_EQ(pc::web::textCodes("é"), (V{130}));
  EXPECT_EQ(pc::web::textCodes("e\xCC\x81"), (V{130}));      // e + combining acute
  EXPECT_EQ(pc::web::textCodes("a\xCC\x8A" "b"), (V{134, 'b'}));  // a + combining ring
  EXPECT_EQ(pc::web::textCodes("q\xCC\x81"), (V{'q', 0, kNoScan}));
  EXPECT_EQ(pc::web::textCodes("\xCC\x81x"), (V{0, kNoScan, 'x'}));
  EXPECT_EQ(pc::web::textCodes("1€2"), (V{'1', 0, kNoScan, '2'}));
  EXPECT_EQ(pc::web::textCodes("ab\r\ncd\n"), (V{'a', 'b', 13, 'c', 'd', 13}));
  EXPECT_EQ(pc::web::textCodes("\x01\xFF"), (V{0, kNoScan, 0, kNoScan}));
}

TEST(PageCommandLine, SplitAsTyped) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pc::web::splitCommandLine(""), V{});
  EXPECT_EQ(pc::web::splitCommandLine("  sample.voc  /a\t/r "), (V{"sample.voc", "/a", "/r"}));
  EXPECT_EQ(pc::web::splitCommandLine("\"my words.voc\" /s"), (V{"my words.voc", "/s"}));
  EXPECT_EQ(pc::web::splitCommandLine("\"\" ?"), (V{"", "?"}));
}

}  // namespace
