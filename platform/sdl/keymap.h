// The window's keys as PC key codes, and where the picture goes in the window. Pure functions:
// only SDL's key constants are used, so they are tested without linking SDL.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::sdl {

// A key press without text (sym: an SDL_Keycode; ctrl: a Ctrl key is held) as PC key codes.
// Returns false for keys that come as text input instead (letters, digits, punctuation).
bool keyCodes(std::int32_t sym, bool ctrl, std::vector<int>& out);

// The largest centred rectangle of aspect 4:3 in a window of ww x wh.
struct Rect {
  int x, y, w, h;
};
Rect letterbox(int ww, int wh);

}  // namespace pc::sdl
