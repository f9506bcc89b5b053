// The terminal's and the window's keys as PC key codes.
#include "hosts/term/keymap.h"

#if LG_WINDOW_KEYS
#include <SDL_keycode.h>
#endif
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/text/codepage.h"
#if LG_WINDOW_KEYS
#include "hosts/sdl/keymap.h"
#endif

namespace {

using pc::term::KeyDecoder;
const pc::CodePage& kPage = pc::CodePage::cp437();

// Bytes that arrive together, then nothing more.
std::vector<int> decode(const std::string& bytes) {
  KeyDecoder d;
  pc::key::KeyQueue out;
  d.feed(bytes, 0, kPage, out);
  d.expire(kPage, out);
  return out.take();
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<int> codes;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, Decode) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

const std::vector<int> kNoChar = {0, 0};  // an extended key no prompt acts on

INSTANTIATE_TEST_SUITE_P(
    Characters, TerminalKeys,
    ::testing::Values(KeyCase{"DEL is Backspace", "\x7f", {8}}, KeyCase{"BS", "\b", {8}},
                      KeyCase{"CR", "\r", {13}}, KeyCase{"LF", "\n", {13}}, KeyCase{"Ctrl-C", "\x03", {3}},
                      KeyCase{"Tab", "\t", {9}}, KeyCase{"Ctrl-@", std::string(1, '\0'), {0, 3}},
                      KeyCase{"letters", "aZ", {'a', 'Z'}}, KeyCase{"e acute", "\xc3\xa9", {130}},
                      KeyCase{"a ring", "\xc3\xa5", {134}}, KeyCase{"O diaeresis", "\xc3\x96", {153}},
                      KeyCase{"euro sign", "\xe2\x82\xac", kNoChar},
                      KeyCase{"CJK", "\xe4\xbd\xa0", kNoChar},
                      KeyCase{"A grave (not in CP437)", "\xc3\x80", kNoChar},
                      // Control characters are Ctrl with a key; a picture of a control code is typed.
                      KeyCase{"Ctrl-A", "\x01", {1}}, KeyCase{"Ctrl-\\ and Ctrl-]", "\x1c\x1d", {28, 29}},
                      KeyCase{"heart, the picture of code 3", "\xe2\x99\xa5", kNoChar},
                      KeyCase{"note, the picture of code 13", "\xe2\x99\xaa", kNoChar}));

// A byte that is not UTF-8 is one key without a character at once; the next byte starts afresh.
INSTANTIATE_TEST_SUITE_P(
    BrokenUtf8, TerminalKeys,
    ::testing::Values(KeyCase{"Latin-1 e acute", "\xe9" "a", {0, 0, 'a'}},
                      KeyCase{"lead byte then ASCII", "\xc3" "a", {0, 0, 'a'}},
                      KeyCase{"lone continuation", "\x80" "a", {0, 0, 'a'}},
                      KeyCase{"FF then Ctrl-C", "\xff\x03", {0, 0, 3}},
                      KeyCase{"cut emoji then Tab", "\xf0\x9f\t", {0, 0, 9}},
                      KeyCase{"cut emoji at the end", "\xf0\x9f", kNoChar},
                      KeyCase{"overlong", "\xc0\xaf", {0, 0, 0, 0}},
                      KeyCase{"surrogate", "\xed\xa0\x80", kNoChar},
                      // F5..F7 start no character: each is a key of its own, and so is each
                      // continuation byte after it.
                      KeyCase{"F5 with three continuation bytes", "\xf5\x80\x80\x80" "a", {0, 0, 0, 0, 0, 0, 0, 0, 'a'}},
                      KeyCase{"F6 and F7 together", "\xf6\xf7" "b", {0, 0, 0, 0, 'b'}},
                      KeyCase{"F7 then e acute", "\xf7\xc3\xa9", {0, 0, 130}}));

INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeys,
    ::testing::Values(KeyCase{"Up", "\x1b[A", {0, 72}}, KeyCase{"Up, application mode", "\x1bOA", {0, 72}},
                      KeyCase{"Left", "\x1b[D", {0, 75}}, KeyCase{"Right", "\x1bOC", {0, 77}},
                      KeyCase{"Home", "\x1b[H", {0, 71}}, KeyCase{"Home vt220", "\x1b[1~", {0, 71}},
                      KeyCase{"End", "\x1bOF", {0, 79}}, KeyCase{"End vt220", "\x1b[4~", {0, 79}},
                      KeyCase{"Ins", "\x1b[2~", {0, 82}}, KeyCase{"Del", "\x1b[3~", {0, 83}},
                      KeyCase{"F1", "\x1bOP", {0, 59}}, KeyCase{"F3", "\x1bOR", {0, 61}},
                      KeyCase{"F3 vt220", "\x1b[13~", {0, 61}}, KeyCase{"F3 Linux console", "\x1b[[C", {0, 61}},
                      KeyCase{"F10", "\x1b[21~", {0, 68}}, KeyCase{"F12", "\x1b[24~", {0, 134}},
                      KeyCase{"keypad Enter", "\x1bOM", {13}}, KeyCase{"keypad 7", "\x1bOw", {'7'}},
                      KeyCase{"keypad .", "\x1bOn", {'.'}}, KeyCase{"keypad /", "\x1bOo", {'/'}},
                      KeyCase{"keypad - * + ,", "\x1bOm\x1bOj\x1bOk\x1bOl", {'-', '*', '+', ','}},
                      KeyCase{"unknown: Ctrl-Up", "\x1b[1;5A", kNoChar},
                      KeyCase{"unknown, then a letter", "\x1b[99zq", {0, 0, 'q'}},
                      KeyCase{"broken off by Ctrl-C", "\x1b[1\x03", {0, 0, 3}},
                      KeyCase{"two keys together", "\x1b[A\x1b[B", {0, 72, 0, 80}}));

// Esc with a key that came with it is Alt with that key: an extended key, never Esc and the key.
INSTANTIATE_TEST_SUITE_P(
    Alt, TerminalKeys,
    ::testing::Values(KeyCase{"Esc alone", "\x1b", {27}}, KeyCase{"Alt+x", "\x1bx", {0, 45}},
                      KeyCase{"Alt+Q", "\x1bQ", {0, 16}}, KeyCase{"Alt+m", "\x1bm", {0, 50}},
                      KeyCase{"Alt+1", "\x1b" "1", {0, 120}}, KeyCase{"Alt+0", "\x1b" "0", {0, 129}},
                      KeyCase{"Alt+O", "\x1bO", {0, 24}}, KeyCase{"Alt+e acute", "\x1b\xc3\xa9", kNoChar},
                      KeyCase{"Alt+Enter", "\x1b\r", kNoChar}, KeyCase{"Alt+Esc", "\x1b\x1b", kNoChar},
                      KeyCase{"Alt+Up", "\x1b\x1b[A", kNoChar}));

TEST(TerminalKeyTiming, EscFollowedWithinTheDelayIsAlt) {
  struct Step {
    std::int64_t second_ms;
    std::vector<int> codes;
  };
  for (const Step& s : {Step{pc::term::kEscDelay_ms - 1, {0, 45}}, Step{pc::term::kEscDelay_ms, {27, 'x'}}}) {
    KeyDecoder d;
    pc::key::KeyQueue out;
    d.feed("\x1b", 0, kPage, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(d.deadline_ms(), pc::term::kEscDelay_ms);
    d.feed("x", s.second_ms, kPage, out);
    EXPECT_EQ(out.codes(), s.codes) << "x after " << s.second_ms << " ms";
    EXPECT_EQ(d.deadline_ms(), -1);
  }
}

// The Linux console's F1..F5 (Esc [ [ and a letter) whose bytes come in two reads, cut at each
// place, the second read within the Esc delay: one key, never Alt+[ or an unknown key and a letter.
TEST(TerminalKeyTiming, LinuxConsoleFunctionKeysSplitAcrossTwoReads) {
  const std::pair<std::string, int> keys[] = {{"\x1b[[A", pc::key::kF1}, {"\x1b[[C", pc::key::kF3},
                                              {"\x1b[[E", pc::key::kF5}};
  for (const auto& [bytes, scan] : keys)
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      KeyDecoder d;
      pc::key::KeyQueue out;
      d.feed(bytes.substr(0, cut), 100, kPage, out);
      EXPECT_TRUE(out.empty()) << bytes.substr(2) << " cut after " << cut;
      d.feed(bytes.substr(cut), 100 + pc::term::kEscDelay_ms - 1, kPage, out);
      d.feed("x", 200, kPage, out);
      EXPECT_EQ(out.codes(), (std::vector<int>{0, scan, 'x'})) << bytes.substr(2) << " cut after " << cut;
    }
}

TEST(TerminalKeyTiming, KeysSplitAcrossReadsAreJoined) {
  KeyDecoder d;
  pc::key::KeyQueue out;
  d.feed("\x1b[", 0, kPage, out);
  d.feed("A", 10, kPage, out);
  d.feed("\xc3", 20, kPage, out);
  EXPECT_EQ(d.deadline_ms(), 20 + pc::term::kEscDelay_ms);
  d.feed("\xa9", 30, kPage, out);
  EXPECT_EQ(out.codes(), (std::vector<int>{0, 72, 130}));
}

// A letter and a combining accent are the accented letter, in one read or two, as long as the
// letter has not yet gone to the machine.
TEST(TerminalKeys, CombiningAccentComposesWithTheLetterBeforeIt) {
  EXPECT_EQ(decode("e\xcc\x81"), (std::vector<int>{130}));
  EXPECT_EQ(decode("xA\xcc\x8a" "b"), (std::vector<int>{'x', 143, 'b'}));
  EXPECT_EQ(decode("q\xcc\x81"), (std::vector<int>{'q', 0, 0}));
  EXPECT_EQ(decode("\x1b[A\xcc\x81"), (std::vector<int>{0, 72, 0, 0}));  // after a key: no letter
  KeyDecoder d;
  pc::key::KeyQueue out;
  d.feed("ole", 0, kPage, out);
  d.feed("\xcc", 1, kPage, out);
  d.feed("\x81", 2, kPage, out);
  EXPECT_EQ(out.take(), (std::vector<int>{'o', 'l', 130}));
  d.feed("e", 3, kPage, out);
  EXPECT_EQ(out.take(), (std::vector<int>{'e'}));
  d.feed("\xcc\x81", 4, kPage, out);  // the e has gone to the machine
  EXPECT_EQ(out.take(), (std::vector<int>{0, 0}));
}

TEST(TerminalKeys, TheTerminalsOwnSequencesComeFirst) {
  KeyDecoder d(true, {{"\x1b[A", {0, 80}}, {"\x1b[G", {0, 76}}, {"\x7f", {0, 1}}});
  pc::key::KeyQueue out;
  d.feed("\x1b[A\x1b[G\x7f", 0, kPage, out);
  EXPECT_EQ(out.codes(), (std::vector<int>{0, 80, 0, 76, 8}));  // only escape sequences are taken
}

TEST(TerminalKeys, LocaleCharacterSet) {
  // Outside a UTF-8 locale characters come through the C library; in C.UTF-8 it decodes UTF-8.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  KeyDecoder d(false);
  pc::key::KeyQueue out;
  d.feed("\xc3\xa9\xe9" "a\x1bx\xe2\x82", 0, kPage, out);
  d.expire(kPage, out);
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(out.codes(), (std::vector<int>{130, 0, 0, 'a', 0, 45, 0, 0}));
}

}  // namespace

// ---- the window's keys ----
#if LG_WINDOW_KEYS

namespace {

struct WindowKeyCase {
  std::int32_t sym;
  std::uint16_t mod;
  const char* text;        // what the press typed as text input
  std::vector<int> codes;  // the PC's codes of the key
  bool isKey = true;       // false: the press types its text as a character
};

void PrintTo(const WindowKeyCase& c, std::ostream* os) {
  *os << "sym " << c.sym << " mod " << c.mod << " text \"" << c.text << "\"";
}

class WindowKeys : public ::testing::TestWithParam<WindowKeyCase> {};

TEST_P(WindowKeys, Translate) {
  const auto& c = GetParam();
  std::vector<int> out{99};
  EXPECT_EQ(pc::sdl::keyCodes(c.sym, c.mod, c.text, out), c.isKey);
  if (c.isKey) {
    EXPECT_EQ(out, c.codes);
  }
}

constexpr std::uint16_t kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT,
                        kAltGr = KMOD_RALT, kNum = KMOD_NUM;

INSTANTIATE_TEST_SUITE_P(
    Table, WindowKeys,
    ::testing::Values(
        // The keys that own the control actions, and what modifiers make of them.
        WindowKeyCase{SDLK_RETURN, kNone, "", {13}}, WindowKeyCase{SDLK_KP_ENTER, kShift, "", {13}},
        WindowKeyCase{SDLK_RETURN, kCtrl, "", {10}}, WindowKeyCase{SDLK_BACKSPACE, kNone, "", {8}},
        WindowKeyCase{SDLK_BACKSPACE, kShift, "", {8}}, WindowKeyCase{SDLK_BACKSPACE, kCtrl, "", {127}},
        WindowKeyCase{SDLK_BACKSPACE, kAlt, "", {0, 14}}, WindowKeyCase{SDLK_ESCAPE, kNone, "", {27}},
        WindowKeyCase{SDLK_ESCAPE, kAlt, "", {0, 1}}, WindowKeyCase{SDLK_TAB, kNone, "", {9}},
        WindowKeyCase{SDLK_TAB, kShift, "", {0, 15}}, WindowKeyCase{SDLK_c, kCtrl, "", {3}},
        WindowKeyCase{SDLK_c, kCtrl | kShift, "", {3}}, WindowKeyCase{SDLK_PAUSE, kCtrl, "", {3}},
        WindowKeyCase{SDLK_PAUSE, kNone, "", {}},
        // Ctrl with a letter or [ \ ]: the PC's control code, Backspace's, Tab's, Enter's and Esc's too.
        WindowKeyCase{SDLK_a, kCtrl, "", {1}}, WindowKeyCase{SDLK_z, kCtrl, "", {26}},
        WindowKeyCase{SDLK_h, kCtrl, "", {8}}, WindowKeyCase{SDLK_m, kCtrl, "", {13}},
        WindowKeyCase{SDLK_i, kCtrl, "", {9}}, WindowKeyCase{SDLK_LEFTBRACKET, kCtrl, "", {27}},
        WindowKeyCase{SDLK_BACKSLASH, kCtrl, "", {28}}, WindowKeyCase{SDLK_RIGHTBRACKET, kCtrl, "", {29}},
        WindowKeyCase{SDLK_1, kCtrl, "1", {0, 0}}, WindowKeyCase{SDLK_SLASH, kCtrl, "", {0, 0}},
        // Function and cursor keys, alone and with Shift, Ctrl, Alt; only plain F3 is 0, 61.
        WindowKeyCase{SDLK_F3, kNone, "", {0, 61}}, WindowKeyCase{SDLK_F3, kShift, "", {0, 86}},
        WindowKeyCase{SDLK_F3, kCtrl, "", {0, 96}}, WindowKeyCase{SDLK_F3, kAlt, "", {0, 106}},
        WindowKeyCase{SDLK_F3, kAltGr, "", {0, 106}}, WindowKeyCase{SDLK_F1, kNone, "", {0, 59}},
        WindowKeyCase{SDLK_F10, kNone, "", {0, 68}}, WindowKeyCase{SDLK_F12, kShift, "", {0, 136}},
        WindowKeyCase{SDLK_LEFT, kNone, "", {0, 75}}, WindowKeyCase{SDLK_LEFT, kCtrl, "", {0, 115}},
        WindowKeyCase{SDLK_HOME, kAlt, "", {0, 151}}, WindowKeyCase{SDLK_DELETE, kNone, "", {0, 83}},
        WindowKeyCase{SDLK_UP, kShift, "", {0, 72}},
        // The keypad: cursor keys with Num Lock off (or Shift), digits as text with it on.
        WindowKeyCase{SDLK_KP_4, kNone, "", {0, 75}}, WindowKeyCase{SDLK_KP_7, kNone, "", {0, 71}},
        WindowKeyCase{SDLK_KP_5, kNone, "", {0, 76}}, WindowKeyCase{SDLK_KP_0, kNone, "", {0, 82}},
        WindowKeyCase{SDLK_KP_PERIOD, kNone, "", {0, 83}}, WindowKeyCase{SDLK_KP_8, kNum | kShift, "", {0, 72}},
        WindowKeyCase{SDLK_KP_4, kNum, "4", {}, false}, WindowKeyCase{SDLK_KP_4, kNum | kAlt, "4", {0, 0}},
        WindowKeyCase{SDLK_KP_PLUS, kNone, "+", {}, false},
        // Keys the PC lacks, and keys that give nothing.
        WindowKeyCase{SDLK_APPLICATION, kNone, "", {0, 0}}, WindowKeyCase{SDLK_LSHIFT, kShift, "", {}},
        WindowKeyCase{SDLK_RALT, kAltGr, "", {}}, WindowKeyCase{SDLK_NUMLOCKCLEAR, kNum, "", {}},
        WindowKeyCase{SDLK_CAPSLOCK, kNone, "", {}}, WindowKeyCase{SDLK_UNKNOWN, kNone, "\u2665", {}, false},
        // Alt with a letter or digit is an extended key, whatever text the press typed.
        WindowKeyCase{SDLK_a, kAlt, "a", {0, 30}}, WindowKeyCase{SDLK_a, kAlt, "", {0, 30}},
        WindowKeyCase{SDLK_q, kAlt | kShift, "Q", {0, 16}}, WindowKeyCase{SDLK_m, kAlt, "m", {0, 50}},
        WindowKeyCase{SDLK_1, kAlt, "1", {0, 120}}, WindowKeyCase{SDLK_0, kAlt, "0", {0, 129}},
        WindowKeyCase{SDLK_SLASH, kAlt, "/", {0, 0}}, WindowKeyCase{SDLK_a, kAltGr, "a", {0, 30}},
        // AltGr with the layout's own characters types them.
        WindowKeyCase{SDLK_q, kAltGr, "@", {}, false}, WindowKeyCase{SDLK_z, kAltGr, "\u2190", {}, false},
        WindowKeyCase{SDLK_e, kAltGr | kCtrl, "\u20ac", {}, false},
        // Characters come as text.
        WindowKeyCase{SDLK_a, kNone, "a", {}, false}, WindowKeyCase{SDLK_a, kShift, "A", {}, false},
        WindowKeyCase{SDLK_SPACE, kNone, " ", {}, false}, WindowKeyCase{0xE9, kNone, "\u00e9", {}, false},
        WindowKeyCase{0xB4, kNone, "", {}, false}));  // a dead accent: the text comes with the next key

}  // namespace

#endif  // LG_WINDOW_KEYS
