// The page's keys and typed text as PC key codes, and the command line of a start split into
// arguments. Pure functions over the browser's key names (KeyboardEvent.key), so they are
// tested natively without a browser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace pc::web {

// A key press (key: KeyboardEvent.key as UTF-8; ctrl, alt, shift: modifier keys held) as PC key
// codes. Returns false for a key that is not the program's: a modifier alone, a dead key or a
// key of an input method (its character arrives later as text), Alt+Enter (the page's full
// screen), Ctrl with a key that has no control code, and Ctrl+Shift with a letter (the
// browser's, as in a terminal emulator: Ctrl+Shift+V pastes). A character without a code page
// 437 form gives 0 and key::kNoScan (a key no prompt acts on: each answers it as it answers any
// key it does not know).
bool keyCodes(std::string_view key, bool ctrl, bool alt, bool shift, std::vector<int>& out);

// Text that arrived without a key press of its own (a dead key's or an input method's
// composition, a paste) as PC key codes: one code per character, a combining accent composed
// with the letter before it, and 0, key::kNoScan for a character code page 437 lacks. Line ends
// become Enter.
std::vector<int> textCodes(std::string_view utf8);

// A command line as arguments: split at blanks; a double-quoted part keeps its blanks.
std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace pc::web
