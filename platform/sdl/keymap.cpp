// The window's keys and text as PC key codes; the letterbox of the picture.
#include "platform/sdl/keymap.h"

#include <SDL_keycode.h>

#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace pc::sdl {
namespace {

// The scan codes of a key without a character, plain (and with Shift), with Ctrl and with Alt,
// as the PC's keyboard gives them (0: none).
struct ExtendedKey {
  std::int32_t sym;
  int plain, shift, ctrl, alt;
};
constexpr ExtendedKey kExtended[] = {
    {SDLK_F1, 59, 84, 94, 104},   {SDLK_F2, 60, 85, 95, 105},   {SDLK_F3, 61, 86, 96, 106},
    {SDLK_F4, 62, 87, 97, 107},   {SDLK_F5, 63, 88, 98, 108},   {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},  {SDLK_F8, 66, 91, 101, 111},  {SDLK_F9, 67, 92, 102, 112},
    {SDLK_F10, 68, 93, 103, 113}, {SDLK_F11, 133, 135, 137, 139}, {SDLK_F12, 134, 136, 138, 140},
    {SDLK_HOME, 71, 71, 119, 151}, {SDLK_UP, 72, 72, 141, 152},  {SDLK_PAGEUP, 73, 73, 132, 153},
    {SDLK_LEFT, 75, 75, 115, 155}, {SDLK_KP_5, 76, 76, 143, 0},  {SDLK_RIGHT, 77, 77, 116, 157},
    {SDLK_END, 79, 79, 117, 159},  {SDLK_DOWN, 80, 80, 145, 160}, {SDLK_PAGEDOWN, 81, 81, 118, 161},
    {SDLK_INSERT, 82, 82, 146, 162}, {SDLK_DELETE, 83, 83, 147, 163},
};

// The keypad's keys with Num Lock off: the cursor keys printed on them.
std::int32_t keypadCursor(std::int32_t sym) {
  switch (sym) {
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_5: return SDLK_KP_5;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
    default: return 0;
  }
}

// Keys that give the PC nothing of their own.
bool givesNothing(std::int32_t sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_PRINTSCREEN: case SDLK_UNKNOWN:
      return true;
    default:
      return false;
  }
}

// The scan code of a letter or digit key with Alt (the PC's US layout), 0 for other keys.
int altScan(std::int32_t sym) {
  static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (sym >= 'a' && sym <= 'z') return kLetters[sym - 'a'];
  if (sym >= '1' && sym <= '9') return 120 + (sym - '1');
  if (sym == '0') return 129;
  if (sym == '-') return 130;
  if (sym == '=') return 131;
  return 0;
}

// Whether text is the key's own character (its letter in either case).
bool typesItself(std::int32_t sym, std::string_view text) {
  std::string own, upper;
  if (sym <= 0 || sym >= 0x110000) return false;
  appendUtf8(own, static_cast<char32_t>(sym));
  appendUtf8(upper, static_cast<char32_t>(sym >= 'a' && sym <= 'z' ? sym - 'a' + 'A' : sym));
  return text == own || text == upper;
}

}  // namespace

bool keyCodes(std::int32_t sym, std::uint16_t mod, std::string_view text, std::vector<int>& out) {
  out.clear();
  const bool shift = mod & KMOD_SHIFT;
  const bool rightAlt = mod & (KMOD_RALT | KMOD_MODE);
  // AltGr: the layout's own characters come as text, whatever else is held.
  if (rightAlt && !(mod & KMOD_LALT) && !text.empty() && !typesItself(sym, text)) return false;
  const bool alt = (mod & KMOD_LALT) || rightAlt;
  const bool ctrl = !alt && (mod & KMOD_CTRL);

  if (givesNothing(sym)) return text.empty();  // a key SDL cannot name may still type text
  if (sym == SDLK_PAUSE) {  // Ctrl+Pause is Ctrl-Break
    if (ctrl) out = {key::kCtrlC};
    return true;
  }
  if (const std::int32_t cursor = keypadCursor(sym)) {
    if ((mod & KMOD_NUM) && !shift) {  // a digit or the decimal point
      if (!alt && !ctrl) return false;
      out = {0, 0};
      return true;
    }
    sym = cursor;
  }
  for (const ExtendedKey& k : kExtended) {
    if (k.sym != sym) continue;
    out = {0, alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain};
    return true;
  }
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER:
      out = alt ? std::vector<int>{0, 28} : ctrl ? std::vector<int>{10} : std::vector<int>{key::kEnter};
      return true;
    case SDLK_BACKSPACE:
      out = alt ? std::vector<int>{0, 14} : ctrl ? std::vector<int>{127} : std::vector<int>{key::kBackspace};
      return true;
    case SDLK_ESCAPE:
      out = alt ? std::vector<int>{0, 1} : std::vector<int>{key::kEsc};
      return true;
    case SDLK_TAB:
      out = alt ? std::vector<int>{0, 165} : ctrl ? std::vector<int>{0, 148}
            : shift ? std::vector<int>{0, 15} : std::vector<int>{key::kTab};
      return true;
    default:
      break;
  }
  const bool character = (sym >= 32 && sym < 127) || (sym > 127 && !(sym & SDLK_SCANCODE_MASK)) ||
                         !text.empty();
  if (!character) {  // a key the PC does not have
    out = {0, 0};
    return true;
  }
  if (alt) {
    out = {0, altScan(sym)};
    return true;
  }
  if (ctrl) {
    if (sym >= 'a' && sym <= 'z' && sym != 'h' && sym != 'i' && sym != 'm')
      out = {static_cast<int>(sym - 'a' + 1)};
    else
      out = {0, 0};
    return true;
  }
  return false;
}

void textCodes(std::string_view utf8, std::vector<int>& out) {
  out.clear();
  std::u32string chars;
  Utf8Decoder dec;
  for (unsigned char b : utf8) {
    char32_t cp;
    if (dec.feed(b, cp) != Utf8Decoder::Result::kChar) continue;
    if (isCombiningMark(cp) && !chars.empty()) {
      if (const char32_t composed = composeAccent(chars.back(), cp)) {
        chars.back() = composed;
        continue;
      }
    }
    chars.push_back(cp);
  }
  for (char32_t ch : chars) {
    const int code = unicodeToCp437(ch);
    if (code < 32)
      out.insert(out.end(), {0, 0});
    else
      out.push_back(code);
  }
}

Rect letterbox(int ww, int wh) {
  int w = ww, h = ww * 3 / 4;
  if (h > wh) h = wh, w = wh * 4 / 3;
  return {(ww - w) / 2, (wh - h) / 2, w, h};
}

}  // namespace pc::sdl
