// Turns what the terminal reports (a curses key code, or a typed Unicode character) into the
// PC's key codes: a character code, or 0 and a scan code for a key without a character.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::term {

// isKeyCode: value is a curses KEY_* code; otherwise a Unicode character. Appends the PC codes
// to out and returns true; returns false (nothing appended) for a character with no CP437 form,
// which the host answers with the bell. Keys it does not know come out as the extended key 0, 0.
bool translateKey(bool isKeyCode, std::uint32_t value, std::vector<int>& out);

}  // namespace pc::term
