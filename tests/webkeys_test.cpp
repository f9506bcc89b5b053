// The page's keys as PC key codes, and the command line of a start.
#include "hosts/web/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/codepage.h"

namespace {

using pc::key::kNoScan;

// Checks two conversions: a browser key event into the codes a PC program reads, and a typed
// command line into its arguments. The key events sit in one table, and a parameterised test runs
// each row through keyCodes on code page 437, comparing both the returned flag and the codes. The
// command lines are compared one after another in a plain test. Rows share no state, so their
// order does not matter.
struct PageKeyCase {
  const char* key;   // KeyboardEvent.key
  const char* code;  // KeyboardEvent.code
  const char* mods;  // c: Ctrl, a: Alt, s: Shift, g: AltGr
  // One number for a character or control code, or 0 followed by a second number for an extended
  // key: F3 is {0, 61}. Empty means that no code is expected.
  std::vector<int> codes;
  // Stands last with a default, so only the rows for the browser's keys have to spell it out. It
  // is separate from an empty list: plain Pause gives no codes, yet still counts as the program's
  // key.
  bool program = true;  // false: the browser's key
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PageKeyCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const PageKeyCase& c, std::ostream* os) { *os << c.key << " (" << c.code << ") " << c.mods; }

class PageKeys : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, AsThePcKeyboardGivesThem) {
  const auto& c = GetParam();
  const std::string m = c.mods;
  // The flags go in by position, in the order Ctrl, Alt, Shift, AltGr. All are bools, so a swapped
  // pair would still compile.
  const pc::web::Modifiers mods{m.find('c') != std::string::npos, m.find('a') != std::string::npos,
                                m.find('s') != std::string::npos, m.find('g') != std::string::npos};
  std::vector<int> out;
  EXPECT_EQ(pc::web::keyCodes(c.key, c.code, mods, pc::CodePage::cp437(), out), c.program);
  EXPECT_EQ(out, c.codes);
}

// Ctrl with a letter or bracket gives the character's code less 64, taken from the key's place:
// KeyC is 67 - 64 = 3, even when the layout yields a Cyrillic letter. Plain text goes through the
// code page, so é is 130. The euro sign has no place in page 437 and gives {0, kNoScan}; so does
// the heart, whose glyph there has number 3, the code of Ctrl-C. AltGr outranks the Ctrl and Alt
// reported with it, so "cag" still types @.
INSTANTIATE_TEST_SUITE_P(
    Table, PageKeys,
    ::testing::Values(
        PageKeyCase{"Enter", "Enter", "", {13}}, PageKeyCase{"Enter", "NumpadEnter", "", {13}},
        PageKeyCase{"Enter", "Enter", "c", {10}}, PageKeyCase{"Backspace", "Backspace", "", {8}},
        PageKeyCase{"Backspace", "Backspace", "c", {127}}, PageKeyCase{"Backspace", "Backspace", "a", {0, 14}},
        PageKeyCase{"Tab", "Tab", "", {9}}, PageKeyCase{"Tab", "Tab", "s", {0, 15}},
        PageKeyCase{"Tab", "Tab", "c", {0, 148}}, PageKeyCase{"Escape", "Escape", "", {27}},
        PageKeyCase{"Escape", "Escape", "a", {0, 1}},
        PageKeyCase{"c", "KeyC", "c", {3}}, PageKeyCase{"C", "KeyC", "c", {3}},  // Caps Lock
        PageKeyCase{"с", "KeyC", "c", {3}},                                      // a Cyrillic layout
        PageKeyCase{"a", "KeyA", "c", {1}}, PageKeyCase{"h", "KeyH", "c", {8}},
        PageKeyCase{"m", "KeyM", "c", {13}}, PageKeyCase{"i", "KeyI", "c", {9}},
        PageKeyCase{"[", "BracketLeft", "c", {27}}, PageKeyCase{"\\", "Backslash", "c", {28}},
        PageKeyCase{"]", "BracketRight", "c", {29}},
        PageKeyCase{"ü", "BracketLeft", "c", {27}},  // by its place, as the PC's keyboard
        PageKeyCase{"Pause", "Pause", "c", {3}},
        PageKeyCase{"Cancel", "Pause", "c", {3}}, PageKeyCase{"Pause", "Pause", "", {}},
        PageKeyCase{"F3", "F3", "", {0, 61}}, PageKeyCase{"F3", "F3", "s", {0, 86}},
        PageKeyCase{"F3", "F3", "c", {0, 96}}, PageKeyCase{"F3", "F3", "a", {0, 106}},
        PageKeyCase{"F1", "F1", "", {0, 59}}, PageKeyCase{"F10", "F10", "", {0, 68}},
        PageKeyCase{"F12", "F12", "", {0, 134}}, PageKeyCase{"Home", "Home", "", {0, 71}},
        PageKeyCase{"ArrowUp", "ArrowUp", "", {0, 72}}, PageKeyCase{"ArrowUp", "Numpad8", "", {0, 72}},
        PageKeyCase{"ArrowLeft", "ArrowLeft", "", {0, 75}}, PageKeyCase{"ArrowLeft", "ArrowLeft", "c", {0, 115}},
        PageKeyCase{"ArrowRight", "ArrowRight", "", {0, 77}}, PageKeyCase{"End", "End", "", {0, 79}},
        PageKeyCase{"ArrowDown", "ArrowDown", "", {0, 80}}, PageKeyCase{"Insert", "Insert", "", {0, 82}},
        PageKeyCase{"Delete", "Delete", "", {0, 83}}, PageKeyCase{"Delete", "Delete", "a", {0, 163}},
        PageKeyCase{"Clear", "Numpad5", "", {0, 76}}, PageKeyCase{"ContextMenu", "ContextMenu", "", {0, kNoScan}},
        PageKeyCase{"a", "KeyA", "", {'a'}}, PageKeyCase{"A", "KeyA", "s", {'A'}},
        PageKeyCase{" ", "Space", "", {32}}, PageKeyCase{"?", "Slash", "s", {'?'}},
        PageKeyCase{"7", "Numpad7", "", {'7'}}, PageKeyCase{"é", "Digit2", "", {130}},
        PageKeyCase{"å", "BracketLeft", "", {134}}, PageKeyCase{"Ö", "Semicolon", "s", {153}},
        PageKeyCase{"x", "KeyX", "a", {0, 45}}, PageKeyCase{"1", "Digit1", "a", {0, 120}},
        PageKeyCase{"@", "KeyQ", "cag", {'@'}},  // AltGr arrives with Ctrl and Alt on some systems
        PageKeyCase{"€", "KeyE", "g", {0, kNoScan}}, PageKeyCase{"你", "", "", {0, kNoScan}},
        PageKeyCase{"😀", "", "", {0, kNoScan}}, PageKeyCase{"♥", "", "", {0, kNoScan}},
        // The browser's own.
        PageKeyCase{"Shift", "ShiftLeft", "s", {}, false}, PageKeyCase{"Dead", "BracketRight", "", {}, false},
        PageKeyCase{"Process", "KeyA", "", {}, false}, PageKeyCase{"Unidentified", "", "", {}, false},
        PageKeyCase{"", "", "", {}, false}, PageKeyCase{"+", "Equal", "c", {}, false},
        PageKeyCase{"Enter", "Enter", "a", {}, false}, PageKeyCase{"V", "KeyV", "cs", {}, false},
        PageKeyCase{"AudioVolumeUp", "AudioVolumeUp", "", {}, false},
        PageKeyCase{"BrowserBack", "BrowserBack", "", {}, false}));

TEST(PageCommandLine, SplitAsTyped) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pc::web::splitCommandLine(""), V{});
  // Runs of blanks and tabs count as one separator, and those at either end make no empty
  // arguments.
  EXPECT_EQ(pc::web::splitCommandLine("  sample.voc  /a\t/r "), (V{"sample.voc", "/a", "/r"}));
  EXPECT_EQ(pc::web::splitCommandLine("\"my words.voc\" /s"), (V{"my words.voc", "/s"}));
  // An empty pair of quotes is still an argument, unlike blanks alone.
  EXPECT_EQ(pc::web::splitCommandLine("\"\" ?"), (V{"", "?"}));
  // A name that holds a double quote is written in single quotes, and the other way round.
  EXPECT_EQ(pc::web::splitCommandLine("'say \"hi\".voc' /a"), (V{"say \"hi\".voc", "/a"}));
  // Quoted pieces that touch join into one argument: 'it', then "'", then 's "a".voc'.
  EXPECT_EQ(pc::web::splitCommandLine("'it'\"'\"'s \"a\".voc'"), (V{"it's \"a\".voc"}));
  // A backslash is an ordinary character here, not an escape, so DOS paths survive.
  EXPECT_EQ(pc::web::splitCommandLine("a\\b..c.voc"), (V{"a\\b..c.voc"}));
}

}  // namespace
