// The window's keys as PC key codes; the letterbox of the picture.
#include "platform/sdl/keymap.h"

#include <SDL_keycode.h>

#include "platform/keys.h"

namespace pc::sdl {

bool keyCodes(std::int32_t sym, bool ctrl, std::vector<int>& out) {
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: out = {key::kEnter}; return true;
    case SDLK_BACKSPACE: out = {key::kBackspace}; return true;
    case SDLK_ESCAPE: out = {key::kEsc}; return true;
    case SDLK_TAB: out = {key::kTab}; return true;
    case SDLK_HOME: out = {0, key::kHome}; return true;
    case SDLK_END: out = {0, key::kEnd}; return true;
    case SDLK_UP: out = {0, key::kUp}; return true;
    case SDLK_DOWN: out = {0, key::kDown}; return true;
    case SDLK_LEFT: out = {0, key::kLeft}; return true;
    case SDLK_RIGHT: out = {0, key::kRight}; return true;
    case SDLK_PAGEUP: out = {0, key::kPgUp}; return true;
    case SDLK_PAGEDOWN: out = {0, key::kPgDn}; return true;
    case SDLK_INSERT: out = {0, key::kIns}; return true;
    case SDLK_DELETE: out = {0, key::kDel}; return true;
    case SDLK_F11: out = {0, key::kF11}; return true;
    case SDLK_F12: out = {0, key::kF12}; return true;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    out = {0, key::kF1 + (sym - SDLK_F1)};
    return true;
  }
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {  // control codes 1..26, Ctrl-C among them
    out = {sym - SDLK_a + 1};
    return true;
  }
  return false;
}

Rect letterbox(int ww, int wh) {
  int w = ww, h = ww * 3 / 4;
  if (h > wh) h = wh, w = wh * 4 / 3;
  return {(ww - w) / 2, (wh - h) / 2, w, h};
}

}  // namespace pc::sdl
