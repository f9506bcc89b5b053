// The window's keys and text as PC key codes.
#include "hosts/sdl/keymap.h"

#include <SDL_keycode.h>

#include <string>

#include "platform/text/codepage.h"
#include "platform/keys.h"

namespace pc::sdl {
namespace {

// The window's keys whose codes change with Shift, Ctrl or Alt.
struct PcKeyOf {
  std::int32_t sym;
  key::PcKey pc;
};
constexpr PcKeyOf kPcKeys[] = {
    {SDLK_F1, key::PcKey::F1},       {SDLK_F2, key::PcKey::F2},         {SDLK_F3, key::PcKey::F3},
    {SDLK_F4, key::PcKey::F4},       {SDLK_F5, key::PcKey::F5},         {SDLK_F6, key::PcKey::F6},
    {SDLK_F7, key::PcKey::F7},       {SDLK_F8, key::PcKey::F8},         {SDLK_F9, key::PcKey::F9},
    {SDLK_F10, key::PcKey::F10},     {SDLK_F11, key::PcKey::F11},       {SDLK_F12, key::PcKey::F12},
    {SDLK_HOME, key::PcKey::Home},   {SDLK_UP, key::PcKey::Up},         {SDLK_PAGEUP, key::PcKey::PgUp},
    {SDLK_LEFT, key::PcKey::Left},   {SDLK_KP_5, key::PcKey::Centre},   {SDLK_RIGHT, key::PcKey::Right},
    {SDLK_END, key::PcKey::End},     {SDLK_DOWN, key::PcKey::Down},     {SDLK_PAGEDOWN, key::PcKey::PgDn},
    {SDLK_INSERT, key::PcKey::Ins},  {SDLK_DELETE, key::PcKey::Del},    {SDLK_RETURN, key::PcKey::Enter},
    {SDLK_KP_ENTER, key::PcKey::Enter}, {SDLK_BACKSPACE, key::PcKey::Backspace},
    {SDLK_ESCAPE, key::PcKey::Esc},  {SDLK_TAB, key::PcKey::Tab},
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
      out = {0, key::kNoScan};
      return true;
    }
    sym = cursor;
  }
  for (const PcKeyOf& k : kPcKeys)
    if (k.sym == sym) {
      out = key::pcCodes(k.pc, shift, ctrl, alt);
      return true;
    }
  const bool character = (sym >= 32 && sym < 127) || (sym > 127 && !(sym & SDLK_SCANCODE_MASK)) ||
                         !text.empty();
  if (!character) {  // a key the PC does not have
    out = {0, key::kNoScan};
    return true;
  }
  if (alt) {
    out = {0, key::altScanCode(static_cast<char32_t>(sym))};
    return true;
  }
  if (ctrl) {
    if (const int c = key::ctrlCode(static_cast<char32_t>(sym)))
      out = {c};
    else
      out = {0, key::kNoScan};
    return true;
  }
  return false;
}

}  // namespace pc::sdl
