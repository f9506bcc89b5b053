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
//   their own PC codes; a key the PC does not have (the Menu key) is 0, 0. Ctrl with a key
//   gives key::ctrlCode, or 0, 0 where that is none; Ctrl+Pause is Ctrl-Break (3).
// - returns false when the press types a character: it comes as text input (key::textCodes). Right
//   Alt is AltGr where the layout gives it characters of its own (AltGr+Q is "@" on a German
//   layout); where it types the key's own character, it is Alt.
bool keyCodes(std::int32_t sym, std::uint16_t mod, std::string_view text, std::vector<int>& out);

}  // namespace pc::sdl
