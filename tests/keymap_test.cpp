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
  bool ctrl;
  std::vector<int> codes;  // empty: the key comes as text input
};

void PrintTo(const WindowKeyCase& c, std::ostream* os) { *os << "sym " << c.sym << (c.ctrl ? " with Ctrl" : ""); }

class WindowKeys : public ::testing::TestWithParam<WindowKeyCase> {};

TEST_P(WindowKeys, Translate) {
  const auto& c = GetParam();
  std::vector<int> out;
  EXPECT_EQ(pc::sdl::keyCodes(c.sym, c.ctrl, out), !c.codes.empty());
  if (!c.codes.empty()) {
    EXPECT_EQ(out, c.codes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowKeys,
    ::testing::Values(WindowKeyCase{SDLK_RETURN, false, {13}}, WindowKeyCase{SDLK_KP_ENTER, false, {13}},
                      WindowKeyCase{SDLK_BACKSPACE, false, {8}}, WindowKeyCase{SDLK_ESCAPE, false, {27}},
                      WindowKeyCase{SDLK_TAB, false, {9}}, WindowKeyCase{SDLK_c, true, {3}},
                      WindowKeyCase{SDLK_c, false, {}}, WindowKeyCase{SDLK_a, false, {}},
                      WindowKeyCase{SDLK_F3, false, {0, 61}}, WindowKeyCase{SDLK_F1, false, {0, 59}},
                      WindowKeyCase{SDLK_F10, false, {0, 68}}, WindowKeyCase{SDLK_LEFT, false, {0, 75}},
                      WindowKeyCase{SDLK_DELETE, false, {0, 83}}, WindowKeyCase{SDLK_HOME, false, {0, 71}}));

TEST(WindowPicture, LetterboxKeepsFourToThree) {
  auto r = pc::sdl::letterbox(960, 720);
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 0, 960, 720}));
  r = pc::sdl::letterbox(1920, 1080);  // wide: bars left and right
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{240, 0, 1440, 1080}));
  r = pc::sdl::letterbox(800, 1000);  // tall: bars above and below
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 200, 800, 600}));
}

}  // namespace
