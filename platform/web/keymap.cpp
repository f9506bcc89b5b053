// The page's keys as PC key codes; the command line of a start.
#include "platform/web/keymap.h"

#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace pc::web {
namespace {

// Keys without a character: their browser names and PC codes (a scan code after 0 where the
// first code is 0).
struct Named {
  std::string_view name;
  int first, second;  // second < 0: a single code
};
constexpr std::array<Named, 29> kNamed = {{
    {"Enter", key::kEnter, -1},     {"Backspace", key::kBackspace, -1},
    {"Tab", key::kTab, -1},         {"Escape", key::kEsc, -1},
    {"Esc", key::kEsc, -1},         {"Home", 0, key::kHome},
    {"End", 0, key::kEnd},          {"ArrowUp", 0, key::kUp},
    {"ArrowDown", 0, key::kDown},   {"ArrowLeft", 0, key::kLeft},
    {"ArrowRight", 0, key::kRight}, {"PageUp", 0, key::kPgUp},
    {"PageDown", 0, key::kPgDn},    {"Insert", 0, key::kIns},
    {"Delete", 0, key::kDel},       {"F1", 0, key::kF1},
    {"F2", 0, key::kF2},            {"F3", 0, key::kF3},
    {"F4", 0, key::kF1 + 3},        {"F5", 0, key::kF1 + 4},
    {"F6", 0, key::kF1 + 5},        {"F7", 0, key::kF1 + 6},
    {"F8", 0, key::kF1 + 7},        {"F9", 0, key::kF1 + 8},
    {"F10", 0, key::kF10},          {"F11", 0, key::kF11},
    {"F12", 0, key::kF12},          {"Cancel", key::kCtrlC, -1},  // Ctrl+Break
    {"Pause", key::kCtrlC, -1},
}};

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
  // Control characters other than the line end and Tab are nothing a person types as text.
  if (code < 0 || (code < 32 && ch < 32) || ch == 0x7F) {
    out.push_back(0);
    out.push_back(key::kNoScan);
    return;
  }
  out.push_back(code);
}

}  // namespace

bool keyCodes(std::string_view key, bool ctrl, bool alt, bool shift, std::vector<int>& out) {
  out.clear();
  if (key == "Tab" && shift && !ctrl && !alt) return out = {0, 15}, true;  // back tab, as on the PC
  for (const Named& n : kNamed) {
    if (n.name != key) continue;
    if (alt && n.first == key::kEnter) return false;  // Alt+Enter: the page's full screen
    out.push_back(n.first);
    if (n.second >= 0) out.push_back(n.second);
    return true;
  }
  const std::vector<char32_t> chars = decode(key);
  if (chars.size() != 1) return false;  // "Shift", "Dead", "Process", "Unidentified"...
  const char32_t ch = chars[0];
  if (ctrl && !alt) {
    // Control codes 1..26, Ctrl-C among them (a capital letter too: Caps Lock); other Ctrl
    // combinations stay the browser's.
    if (shift) return false;
    if (ch >= 'a' && ch <= 'z') return out.push_back(static_cast<int>(ch - 'a' + 1)), true;
    if (ch >= 'A' && ch <= 'Z') return out.push_back(static_cast<int>(ch - 'A' + 1)), true;
    return false;
  }
  if (isCombiningMark(ch)) return false;
  pushChar(ch, out);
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
