// The page's keys as PC key codes; the command line of a start.
#include "hosts/web/keymap.h"

#include <cstdint>
#include <utility>

#include "platform/text/codepage.h"
#include "platform/keys.h"

namespace pc::web {
namespace {

// The page's keys whose codes change with Shift, Ctrl or Alt, by their browser names.
struct PcKeyOf {
  std::string_view name;
  key::PcKey pc;
};
constexpr PcKeyOf kPcKeys[] = {
    {"F1", key::PcKey::F1},          {"F2", key::PcKey::F2},           {"F3", key::PcKey::F3},
    {"F4", key::PcKey::F4},          {"F5", key::PcKey::F5},           {"F6", key::PcKey::F6},
    {"F7", key::PcKey::F7},          {"F8", key::PcKey::F8},           {"F9", key::PcKey::F9},
    {"F10", key::PcKey::F10},        {"F11", key::PcKey::F11},         {"F12", key::PcKey::F12},
    {"Home", key::PcKey::Home},      {"ArrowUp", key::PcKey::Up},      {"PageUp", key::PcKey::PgUp},
    {"ArrowLeft", key::PcKey::Left}, {"Clear", key::PcKey::Centre},    {"ArrowRight", key::PcKey::Right},
    {"End", key::PcKey::End},        {"ArrowDown", key::PcKey::Down},  {"PageDown", key::PcKey::PgDn},
    {"Insert", key::PcKey::Ins},     {"Delete", key::PcKey::Del},      {"Backspace", key::PcKey::Backspace},
    {"Escape", key::PcKey::Esc},     {"Esc", key::PcKey::Esc},         {"Tab", key::PcKey::Tab},
    {"Enter", key::PcKey::Enter},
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

// The character a letter or digit key types on the US layout, by its place (KeyboardEvent.code);
// 0 for other keys.
char32_t usCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

// The character that gives Ctrl with a key its control code (a letter a..z, '[', '\\' or ']'),
// by the key's place on the US layout (KeyboardEvent.code) or, for a letter, its character; 0
// for other keys.
char32_t ctrlCharacter(std::string_view code, char32_t ch) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char32_t>(code[3] - 'A' + 'a');
  if (code == "BracketLeft") return '[';
  if (code == "Backslash") return '\\';
  if (code == "BracketRight") return ']';
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return ch;
  return 0;
}

// The character of a key name that is one character (UTF-8), or 0.
char32_t singleCharacter(std::string_view name) {
  Utf8Decoder dec;
  char32_t ch = 0, got = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (dec.feed(static_cast<std::uint8_t>(name[i]), ch) != Utf8Decoder::Result::kChar) continue;
    if (got || i + 1 != name.size()) return 0;
    got = ch;
  }
  return got;
}

}  // namespace

bool keyCodes(std::string_view key, std::string_view code, Modifiers mods, const CodePage& page,
              std::vector<int>& out) {
  out.clear();
  if (browsersKey(key)) return false;
  const char32_t ch = singleCharacter(key);
  const bool character = ch != 0 && !isCombiningMark(ch);
  // AltGr: the layout's own characters, whatever else is held.
  if (mods.altGraph && character) return key::characterCodes(ch, page, out), true;
  const bool alt = mods.alt, ctrl = !alt && mods.ctrl, shift = mods.shift;

  if (key == "Pause" || key == "Cancel") {  // Ctrl+Pause is Ctrl-Break
    if (ctrl || key == "Cancel") out = {key::kCtrlC};
    return true;
  }
  if (key == "Enter" && alt) return false;  // the page's full screen
  for (const PcKeyOf& k : kPcKeys)
    if (k.name == key) {
      out = key::pcCodes(k.pc, shift, ctrl, alt);
      return true;
    }
  if (key == "ContextMenu") {  // a key the PC does not have
    out = {0, key::kNoScan};
    return true;
  }
  if (!character) return false;  // the browser's own keys: media, back, zoom...
  if (alt) {
    out = {0, key::altScanCode(usCharacter(code))};
    return true;
  }
  if (ctrl) {
    const char32_t c = ctrlCharacter(code, ch);
    if (!c || shift) return false;  // zoom (Ctrl with + or -), Ctrl+Shift+V and the like
    out = {key::ctrlCode(c)};
    return true;
  }
  key::characterCodes(ch, page, out);
  return true;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false;
  char quote = 0;  // the quote that opened the quoted part, within which the other is a character
  for (char c : line) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        cur += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inArg = true;
    } else if (c == ' ' || c == '\t') {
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
