// Key codes as the programs read them: a character code, or 0 followed by a scan code. The one
// place where what a host receives (a key with modifiers, a typed character, typed text) becomes
// the PC keyboard's codes; each host's key table maps only its own key names onto these.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {
class CodePage;
}

namespace pc::key {

// Character codes of keys.
inline constexpr int kCtrlC = 3, kBackspace = 8, kTab = 9, kCtrlEnter = 10, kEnter = 13, kEsc = 27,
                     kCtrlBackspace = 127;
// Scan codes (the second code of an extended key).
inline constexpr int kCtrlAt = 3, kShiftTab = 15;
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                     kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kCentre = 76, kRight = 77, kEnd = 79,
                     kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
// The scan code of a key the PC keyboard does not have (a character outside the code page, an
// unknown terminal sequence, Alt with a key other than a letter or digit): no prompt acts on it.
inline constexpr int kNoScan = 0;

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

// The control code of Ctrl with the key that types ch on the PC's US layout: a letter in either
// case (Ctrl-A is 1 ... Ctrl-Z 26, so Ctrl+H, I and M give the codes of Backspace, Tab and
// Enter), '[' 27 (Esc), '\\' 28, ']' 29; 0 for any other key.
int ctrlCode(char32_t ch);

// The code a typed character gives in the page: its own code, else the one code of the plain
// equivalent a file's character takes (CodePage::codesOf: ș is ş, ’ is ', “ is "); -1 for a
// control character and where neither is in the page. An equivalent of several characters (€
// EUR, … ...) is no code: one key types one character.
int typedCode(char32_t ch, const CodePage& page);

// A typed character as the PC's codes, appended to out: typedCode, or 0 and kNoScan (a key no
// prompt acts on) when it has none or its code is a control code (the pictures of codes 1..31:
// ♥ 3, ◘ 8, ♪ 13, ← 27...).
void characterCodes(char32_t ch, const CodePage& page, std::vector<int>& out);

// The codes a host has made of what arrived (keys, typed characters and text), held until it
// hands them to the machine. The host hands them over whenever the program asks for keys or a
// delay ends, so no key waits for the next one; until then a combining accent that arrives after
// a character (as its own key event, or later in the same text) composes with it where the page
// has the accented letter.
class KeyQueue {
 public:
  // A key's codes as they are (a key with no character, or a control key); no codes (a key
  // that gives the PC nothing) change nothing.
  void key(const std::vector<int>& codes);
  // A typed character: characterCodes, or the character before it with this combining accent.
  void character(char32_t ch, const CodePage& page);
  // Typed text (UTF-8; an invalid or cut sequence is one key without a character): each
  // character as character() takes it, a letter followed by combining accents composed first,
  // except that a line end (CR LF, CR or LF) is Enter and a tab is Tab (pasted text).
  void text(std::string_view utf8, const CodePage& page);

  bool empty() const { return codes_.empty(); }
  const std::vector<int>& codes() const { return codes_; }
  // Everything held, handed over: what follows no longer composes with it.
  std::vector<int> take();

 private:
  std::vector<int> codes_;
  char32_t last_ = 0;  // the character whose code ends codes_, 0 when a key or nothing does
  bool afterCr_ = false;  // text ended with CR: an LF that follows is the same line end
};

// Typed text (UTF-8) as PC codes, appended to out: KeyQueue::text on a queue of its own (e
// U+0301 is é).
void textCodes(std::string_view utf8, const CodePage& page, std::vector<int>& out);

}  // namespace pc::key
