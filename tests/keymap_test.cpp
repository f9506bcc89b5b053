// The terminal's and the window's keys as PC key codes.
#include "platform/term/keymap.h"

#include <SDL_keycode.h>
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/sdl/keymap.h"

namespace {

struct KeyCase {
  bool isKeyCode;
  std::uint32_t value;
  std::vector<int> codes;  // empty: no CP437 form, the host beeps
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << (c.isKeyCode ? "key " : "char ") << c.value; }

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, Translate) {
  const auto& c = GetParam();
  std::vector<int> out;
  EXPECT_EQ(pc::term::translateKey(c.isKeyCode, c.value, out), !c.codes.empty());
  EXPECT_EQ(out, c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalKeys,
    ::testing::Values(KeyCase{false, 127, {8}}, KeyCase{false, 8, {8}}, KeyCase{true, KEY_BACKSPACE, {8}},
                      KeyCase{false, '\r', {13}}, KeyCase{false, '\n', {13}}, KeyCase{true, KEY_ENTER, {13}},
                      KeyCase{false, 3, {3}}, KeyCase{false, 9, {9}}, KeyCase{false, 27, {27}},
                      KeyCase{false, 'a', {'a'}}, KeyCase{false, U'é', {130}}, KeyCase{false, U'å', {134}},
                      KeyCase{false, U'Ö', {153}}, KeyCase{false, U'€', {}}, KeyCase{false, U'你', {}},
                      KeyCase{true, static_cast<std::uint32_t>(KEY_F(3)), {0, 61}},
                      KeyCase{true, static_cast<std::uint32_t>(KEY_F(1)), {0, 59}},
                      KeyCase{true, static_cast<std::uint32_t>(KEY_F(12)), {0, 134}},
                      KeyCase{true, KEY_HOME, {0, 71}}, KeyCase{true, KEY_UP, {0, 72}},
                      KeyCase{true, KEY_LEFT, {0, 75}}, KeyCase{true, KEY_RIGHT, {0, 77}},
                      KeyCase{true, KEY_END, {0, 79}}, KeyCase{true, KEY_IC, {0, 82}},
                      KeyCase{true, KEY_DC, {0, 83}}, KeyCase{true, KEY_DOWN, {0, 80}},
                      KeyCase{true, KEY_MOUSE, {0, 0}}));

}  // namespace

// ---- the window's keys ----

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
        // Ctrl with a key: a control code only where no key of its own has it.
        WindowKeyCase{SDLK_a, kCtrl, "", {1}}, WindowKeyCase{SDLK_z, kCtrl, "", {26}},
        WindowKeyCase{SDLK_h, kCtrl, "", {0, 0}}, WindowKeyCase{SDLK_m, kCtrl, "", {0, 0}},
        WindowKeyCase{SDLK_i, kCtrl, "", {0, 0}}, WindowKeyCase{SDLK_LEFTBRACKET, kCtrl, "", {0, 0}},
        WindowKeyCase{SDLK_1, kCtrl, "1", {0, 0}},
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

struct TextCase {
  const char* utf8;
  std::vector<int> codes;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << "\"" << c.utf8 << "\""; }

class WindowText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowText, Codes) {
  std::vector<int> out{99};
  pc::sdl::textCodes(GetParam().utf8, out);
  EXPECT_EQ(out, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowText,
    ::testing::Values(TextCase{"a", {'a'}}, TextCase{"87,9", {'8', '7', ',', '9'}}, TextCase{"\u00e9", {130}},
                      TextCase{"\u00e5", {134}}, TextCase{"\u2302", {127}}, TextCase{"\u00a0", {255}},
                      // a letter and a combining accent: composed first
                      TextCase{"e\u0301", {130}}, TextCase{"A\u030a", {143}}, TextCase{"o\u0308x", {148, 'x'}},
                      // control-code pictures and characters the code page lacks: keys without a character
                      TextCase{"\u2665", {0, 0}}, TextCase{"\u266a", {0, 0}}, TextCase{"\u2190", {0, 0}},
                      TextCase{"\u25d8", {0, 0}}, TextCase{"\u263a", {0, 0}}, TextCase{"\u20ac", {0, 0}},
                      TextCase{"x\u0302", {'x', 0, 0}}, TextCase{"\u0301", {0, 0}}, TextCase{"a\u2665b", {'a', 0, 0, 'b'}}));

TEST(WindowPicture, LetterboxKeepsFourToThree) {
  auto r = pc::sdl::letterbox(960, 720);
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 0, 960, 720}));
  r = pc::sdl::letterbox(1920, 1080);  // wide: bars left and right
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{240, 0, 1440, 1080}));
  r = pc::sdl::letterbox(800, 1000);  // tall: bars above and below
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 200, 800, 600}));
}

}  // namespace
