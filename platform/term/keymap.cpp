// The terminal's keys as PC key codes. Only curses' key-code macros are used here, so the table
// is tested without linking curses.
#include "platform/term/keymap.h"

#include <curses.h>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace pc::term {

// Sorts each key into one of two paths. A curses code runs down the chain to a scan code, sent as
// 0 and that scan, while Backspace and Enter leave the chain early with a single character code. A
// typed character is checked for Backspace and Enter first and then looked up in CP437; only that
// lookup can fail.
bool translateKey(bool isKeyCode, std::uint32_t value, std::vector<int>& out) {
  if (isKeyCode) {
    const int k = static_cast<int>(value);
    int scan = 0;
    // Relies on the scan codes of F1 to F10 being consecutive: KEY_F(3) gives kF1 + 2. F11 and F12
    // have constants of their own.
    if (k >= KEY_F(1) && k <= KEY_F(10)) scan = key::kF1 + (k - KEY_F(1));
    else if (k == KEY_F(11)) scan = key::kF11;
    else if (k == KEY_F(12)) scan = key::kF12;
    else if (k == KEY_BACKSPACE) return out.push_back(key::kBackspace), true;
    else if (k == KEY_ENTER) return out.push_back(key::kEnter), true;
    else if (k == KEY_HOME) scan = key::kHome;
    else if (k == KEY_END) scan = key::kEnd;
    else if (k == KEY_UP) scan = key::kUp;
    else if (k == KEY_DOWN) scan = key::kDown;
    else if (k == KEY_LEFT) scan = key::kLeft;
    else if (k == KEY_RIGHT) scan = key::kRight;
    else if (k == KEY_PPAGE) scan = key::kPgUp;
    else if (k == KEY_NPAGE) scan = key::kPgDn;
    else if (k == KEY_IC) scan = key::kIns;
    else if (k == KEY_DC) scan = key::kDel;
    else if (k == KEY_BTAB) scan = 15;
    out.push_back(0);
    out.push_back(scan);
    return true;
  }
  const char32_t ch = value;
  // Terminals send either 127 or 8 for Backspace, so both are caught before the code page lookup.
  if (ch == 127 || ch == 8) return out.push_back(key::kBackspace), true;
  if (ch == '\n' || ch == '\r') return out.push_back(key::kEnter), true;
  const int code = unicodeToCp437(ch);
  if (code < 0) return false;
  out.push_back(code);
  return true;
}

}  // namespace pc::term
