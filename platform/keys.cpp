// The PC keyboard's codes for keys with modifiers, shared by every host's key table.
#include "platform/keys.h"

#include <cstring>

namespace pc::key {

namespace {

// Scan codes plain (or with Shift), with Ctrl and with Alt; 0 where the PC gives none.
struct Scans {
  int plain, shift, ctrl, alt;
};
constexpr Scans kExtended[] = {
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151},   {72, 72, 141, 152},   {73, 73, 132, 153},   {75, 75, 115, 155},
    {76, 76, 143, 0},     {77, 77, 116, 157},   {79, 79, 117, 159},   {80, 80, 145, 160},
    {81, 81, 118, 161},   {82, 82, 146, 162},   {83, 83, 147, 163},
};

}  // namespace

std::vector<int> pcCodes(PcKey k, bool shift, bool ctrl, bool alt) {
  switch (k) {
    case PcKey::Enter:
      return alt ? std::vector<int>{0, 28} : ctrl ? std::vector<int>{10} : std::vector<int>{kEnter};
    case PcKey::Backspace:
      return alt ? std::vector<int>{0, 14} : ctrl ? std::vector<int>{127} : std::vector<int>{kBackspace};
    case PcKey::Esc:
      return alt ? std::vector<int>{0, 1} : std::vector<int>{kEsc};
    case PcKey::Tab:
      return alt ? std::vector<int>{0, 165} : ctrl ? std::vector<int>{0, 148}
             : shift ? std::vector<int>{0, 15} : std::vector<int>{kTab};
    default: {
      const Scans& s = kExtended[static_cast<int>(k)];
      return {0, alt ? s.alt : ctrl ? s.ctrl : shift ? s.shift : s.plain};
    }
  }
}

int altScanCode(char32_t ch) {
  static constexpr const char* kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstScan[3] = {16, 30, 44};
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch >= 'a' && ch <= 'z')
    for (int r = 0; r < 3; ++r)
      if (const char* p = std::strchr(kRows[r], static_cast<int>(ch))) return kFirstScan[r] + static_cast<int>(p - kRows[r]);
  if (ch >= '1' && ch <= '9') return 120 + static_cast<int>(ch - '1');
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return kNoScan;
}

}  // namespace pc::key
