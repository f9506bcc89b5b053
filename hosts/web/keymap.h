// The page's keys and typed text as PC key codes, and the command line of a start split into
// arguments. Pure functions over the browser's key names (KeyboardEvent.key and .code), so they
// are tested natively without a browser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace pc::web {

struct Modifiers {
  bool ctrl = false, alt = false, shift = false;
  bool altGraph = false;  // AltGr: the layout's own characters
};

// A key press (key: KeyboardEvent.key as UTF-8, code: KeyboardEvent.code) as the PC's keyboard
// gives it, with the same codes as the window's keys (characters as key::characterCodes gives
// them in the page):
// - returns true when the press is the program's: out holds its codes (a character code, or 0
//   and a scan code; empty for a key that gives the PC nothing, such as Pause alone). Shift, Ctrl
//   and Alt with F1..F12 and the cursor keys give their own scan codes; Alt with a letter or digit
//   its scan code; Ctrl with a letter or with [ \ ] (by its place on the US layout) its control
//   code, key::ctrlCode (Ctrl-C is 3, Ctrl+H 8, Ctrl+[ 27); Ctrl+Enter 10, Ctrl+Backspace 127,
//   Shift+Tab 0, 15. A character without a form in `page` (the machine's active code page), or
//   whose code is a control code (♥, ♪), is 0 and key::kNoScan, a key no prompt acts on: each
//   answers it as it answers any key it does not know. Text that arrives without a key press of
//   its own (a dead key's or an input method's composition, a paste) is key::textCodes.
// - returns false when the key is the browser's: a modifier alone, a dead key or a key of an
//   input method (the character comes as text, key::textCodes), Alt+Enter (the page's full screen),
//   Ctrl with another key (zoom) and Ctrl+Shift with a letter (Ctrl+Shift+V pastes,
//   as in a terminal emulator), and the browser's own keys (media, back).
bool keyCodes(std::string_view key, std::string_view code, Modifiers mods, const CodePage& page,
              std::vector<int>& out);

// A command line as arguments: split at blanks; a quoted part keeps its blanks, and within
// double quotes a single quote is a character, within single quotes a double quote.
std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace pc::web
