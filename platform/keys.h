// Key codes as the programs read them: a character code, or 0 followed by a scan code.
#pragma once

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
