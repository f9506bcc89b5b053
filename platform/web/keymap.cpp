// The page's keys as PC key codes; the command line of a start.
#include "platform/web/keymap.h"

#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace pc::web {
namespace {

// Keys without a character: their browser names and the scan codes they give plain (and with
// Shift where it makes a difference), with Ctrl and with Alt, as the PC's keyboard gives them.
struct ExtendedKey {
  std::string_view name;
  int plain, shift, ctrl, alt;
};
constexpr ExtendedKey kExtended[] = {
    {"F1", 59, 84, 94, 104},    {"F2", 60, 85, 95, 105},    {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},    {"F5", 63, 88, 98, 108},    {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},   {"F8", 66, 91, 101, 111},   {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113},  {"F11", 133, 135, 137, 139}, {"F12", 134, 136, 138, 140},
    {"Home", 71, 71, 119, 151}, {"ArrowUp", 72, 72, 141, 152}, {"PageUp", 73, 73, 132, 153},
    {"ArrowLeft", 75, 75, 115, 155}, {"Clear", 76, 76, 143, 0}, {"ArrowRight", 77, 77, 116, 157},
    {"End", 79, 79, 117, 159}, {"ArrowDown", 80, 80, 145, 160}, {"PageDown", 81, 81, 118, 161},
    {"Insert", 82, 82, 146, 162}, {"Delete", 83, 83, 147, 163},
};

// Keys that are the browser's: modifiers alone, and what an input method or a dead key sends
// before the character it composes.
bool browsersKey(std::string_view key) {
  for (std::string_view k : {"Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper",
                             "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock", "Dead", "Process",
                             "Compose", "Unidentified", ""})
    if (key == k) return true;
  return false;
}

// The scan code of a letter or digit key with Alt (by its place on the keyboard, KeyboardEvent
// .code, as the PC's US layout numbers it), 0 for other keys.
int altScan(std::string_view code) {
  static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return kLetters[code[3] - 'A'];
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '1' && code[5] <= '9') return 120 + (code[5] - '1');
  if (code == "Digit0") return 129;
  if (code == "Minus") return 130;
  if (code == "Equal") return 131;
  return 0;
}

// The letter a..z of a key, by its place (KeyboardEvent.code) or its character; 0 for others.
char letterOf(std::string_view code, char32_t ch) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch);
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch - 'A' + 'a');
  return 0;
}

// The characters of UTF-8 text; an invalid sequence gives U+FFFD.
std::vector<char32_t> decode(std::string_view utf8) {
  std::vector<char32_t> out;
  Utf8Decoder dec;
  for (unsigned char b : utf8) {
    char32_t ch;
    const auto r = dec.feed(b, ch);
    if (r == Utf8Decoder::Result::kChar) out.push_back(ch);
    if (r == Utf8Decoder::Result::kInvalid) out.push_back(0xFFFD);
  }
  if (dec.midSequence()) out.push_back(0xFFFD);
  return out;
}

void pushChar(char32_t ch, std::vector<int>& out) {
  if (ch == '\n' || ch == '\r') return out.push_back(key::kEnter);
  if (ch == '\t') return out.push_back(key::kTab);
  const int code = unicodeToCp437(ch);
  if (code < 32) {  // no code page 437 form, or a control code: a key without a character
    out.push_back(0);
    out.push_back(key::kNoScan);
    return;
  }
  out.push_back(code);
}

}  // namespace

bool keyCodes(std::string_view key, std::string_view code, Modifiers mods, std::vector<int>& out) {
  out.clear();
  if (browsersKey(key)) return false;
  const std::vector<char32_t> chars = decode(key);
  const bool character = chars.size() == 1 && !isCombiningMark(chars[0]);
  // AltGr: the layout's own characters, whatever else is held.
  if (mods.altGraph && character) return pushChar(chars[0], out), true;
  const bool alt = mods.alt, ctrl = !alt && mods.ctrl, shift = mods.shift;

  if (key == "Pause" || key == "Cancel") {  // Ctrl+Pause is Ctrl-Break
    if (ctrl || key == "Cancel") out = {key::kCtrlC};
    return true;
  }
  for (const ExtendedKey& k : kExtended) {
    if (k.name != key) continue;
    out = {0, alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain};
    return true;
  }
  if (key == "Enter") {
    if (alt) return false;  // the page's full screen
    out = ctrl ? std::vector<int>{10} : std::vector<int>{key::kEnter};
    return true;
  }
  if (key == "Backspace") {
    out = alt ? std::vector<int>{0, 14} : ctrl ? std::vector<int>{127} : std::vector<int>{key::kBackspace};
    return true;
  }
  if (key == "Escape" || key == "Esc") {
    out = alt ? std::vector<int>{0, 1} : std::vector<int>{key::kEsc};
    return true;
  }
  if (key == "Tab") {
    out = alt ? std::vector<int>{0, 165} : ctrl ? std::vector<int>{0, 148}
          : shift ? std::vector<int>{0, 15} : std::vector<int>{key::kTab};
    return true;
  }
  if (key == "ContextMenu") {  // a key the PC does not have
    out = {0, key::kNoScan};
    return true;
  }
  if (!character) return false;  // the browser's own keys: media, back, zoom...
  if (alt) {
    out = {0, altScan(code)};
    return true;
  }
  if (ctrl) {
    const char letter = letterOf(code, chars[0]);
    if (!letter || shift) return false;  // zoom (Ctrl with + or -), Ctrl+Shift+V and the like
    if (letter == 'h' || letter == 'i' || letter == 'm')
      out = {0, key::kNoScan};
    else
      out = {letter - 'a' + 1};
    return true;
  }
  pushChar(chars[0], out);
  return true;
}

std::vector<int> textCodes(std::string_view utf8) {
  std::vector<int> out;
  const std::vector<char32_t> chars = decode(utf8);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t ch = chars[i];
    if (isCombiningMark(ch)) {
      out.push_back(0);
      out.push_back(key::kNoScan);
      continue;
    }
    while (i + 1 < chars.size() && isCombiningMark(chars[i + 1])) {
      const char32_t both = composeAccent(ch, chars[i + 1]);
      if (!both) break;
      ch = both;
      ++i;
    }
    if (ch == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') ++i;
    pushChar(ch, out);
    // An accent that did not combine: a character of its own that code page 437 lacks.
    while (i + 1 < chars.size() && isCombiningMark(chars[i + 1])) {
      out.push_back(0);
      out.push_back(key::kNoScan);
      ++i;
    }
  }
  return out;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(std::move(cur)), cur.clear();
      inArg = false;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(std::move(cur));
  return args;
}

}  // namespace pc::web
