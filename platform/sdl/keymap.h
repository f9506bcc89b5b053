// The window's keys and typed text as PC key codes, and where the picture goes in the window.
// Pure functions: only SDL's key constants are used, so they are tested
// without linking SDL.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::sdl {

// A key press (sym: an SDL_Keycode; mod: the SDL_Keymod bits held; text: what the same press
// typed as text input, UTF-8, empty when nothing) as the PC's keyboard gives it:
// - returns true when the press is a key: out holds its codes (a character code, or 0 and a scan
//   code; empty for keys that give the PC nothing, such as Shift alone or Num Lock), and the
//   text it typed is not a character. So Alt, Shift, Ctrl with F3 and the cursor keys, Alt with
//   a letter or digit, Ctrl+Backspace (127) and the keypad's cursor keys with Num Lock off give
//   their own PC codes; a key the PC does not have (the Menu key) is 0, 0. Of the control codes
//   only Ctrl-C (3) and Ctrl-Break (3) come from Ctrl with a key: the codes of Backspace, Tab,
//   Enter and Esc belong to those keys, so Ctrl+H, I, M and [ are 0, 0 like any Ctrl with a key
//   that is no letter.
// - returns false when the press types a character: it comes as text input (textCodes). Right
//   Alt is AltGr where the layout gives it characters of its own (AltGr+Q is "@" on a German
//   layout); where it types the key's own character, it is Alt.
bool keyCodes(std::int32_t sym, std::uint16_t mod, std::string_view text, std::vector<int>& out);

// Typed text (UTF-8) as PC key codes: a letter followed by combining accents is composed first
// (e U+0301 is é, 130), then each character is its code page 437 code. A character whose code
// is a control code (below 32: ♥ 3, ◘ 8, ♪ 13, ← 27...) or that code page 437 lacks is a key
// without a character, 0 and 0, which the prompts refuse with the beep.
void textCodes(std::string_view utf8, std::vector<int>& out);

// The largest centred rectangle of aspect 4:3 in a window of ww x wh.
struct Rect {
  int x, y, w, h;
};
Rect letterbox(int ww, int wh);

}  // namespace pc::sdl
