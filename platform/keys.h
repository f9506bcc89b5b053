// Key codes as the programs read them: a character code, or 0 followed by a scan code.
#pragma once

#include <vector>

namespace pc::key {
inline constexpr int kCtrlC = 3, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
// Scan codes (the second code of an extended key).
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73,
                     kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82,
                     kDel = 83, kF11 = 133, kF12 = 134;
// The scan code of a key the PC keyboard does not have (a character outside code page 437, an
// unknown terminal sequence, Alt with a key other than a letter or digit): no prompt acts on it.
inline constexpr int kNoScan = 0;
}  // namespace pc::key

namespace pc::key {

// The PC keyboard's keys whose codes change with Shift, Ctrl or Alt: the function keys, the
// cursor and editing keys (Centre is the keypad's 5 with Num Lock off), and Enter, Backspace,
// Esc and Tab. Each host maps its own key names onto these.
enum class PcKey {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PgUp, Left, Centre, Right, End, Down, PgDn, Ins, Del,
  Enter, Backspace, Esc, Tab,
};

// The codes the PC gives for k with the modifiers held; Alt counts before Ctrl, Ctrl before Shift.
std::vector<int> pcCodes(PcKey k, bool shift, bool ctrl, bool alt);

// The scan code of Alt with the key that types ch on the PC's US layout (a letter in either
// case, a digit, '-' or '='); kNoScan for any other character.
int altScanCode(char32_t ch);

}  // namespace pc::key
