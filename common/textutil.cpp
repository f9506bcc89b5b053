// Text utilities: part counting and extraction, trims, small letters, device names, padding.
#include "common/textutil.h"

#include <array>

#include "common/runtime.h"

namespace common {
namespace {

// Appended to both the text and the separators. As the last separator its position equals the
// length of the separator list, which is how the scan tells the end of the text from an ordinary
// separator.
constexpr unsigned char kEndMarker = 255;

// The scan shared by STRCNTFN and SPARTFN. Counts parts up to `wanted` (0: all); when the
// wanted part is complete its text goes to *part.
int scanParts(Run& run, const Str& text, const Str& seps, int wanted, Str* part, const char* module) {
  // The longest text accepted has 253 characters, 254 with the marker.
  if (text.size() >= 254) {
    run.pc.write("STRCNTFN out of range\a");
    run.pc.writeLn();
    run.pc.halt(pc::kExitSoftware);
  }
  Str e = shortStr(seps + static_cast<char>(kEndMarker));
  Str t = text + static_cast<char>(kEndMarker);
  const int lenE = static_cast<int>(e.size());
  const int L = static_cast<int>(t.size());
  std::array<int, 256> pos{};  // position of each code in E, 1-based; 0 when absent
  // Filled from the back, so a separator listed twice keeps its first position.
  for (int k = lenE; k >= 1; --k) pos[static_cast<unsigned char>(e[k - 1])] = k;
  auto at = [&](int i) { return pos[static_cast<unsigned char>(t[i - 1])]; };

  int count = 0, i = 0;
  // Each turn skips separators, then takes one part. "a, b" with separators ", " gives lenE 3 and
  // L 5: the first part is at 1, the second starts at 4 and ends at the marker at 5, so the count
  // is 2.
  for (;;) {
    int p;
    do {
      if (++i > L) PROGFAIL(run, module);
      p = at(i);
      // The marker came up while skipping, so separators at the end add no part and an empty text
      // gives 0.
      if (p == lenE) return count;
    } while (p != 0);
    const int start = i;
    do {
      if (++i > L) PROGFAIL(run, module);
    } while (at(i) == 0);
    ++count;
    // With wanted 0 this never holds, because count is at least 1 here; the scan then runs to the
    // end and part may be null.
    if (count == wanted) {
      *part = t.substr(start - 1, i - start);
      return count;
    }
    if (i >= L) return count;
  }
}

}  // namespace

int STRCNTFN(Run& run, const Str& text, const Str& seps) {
  return scanParts(run, text, seps, 0, nullptr, "STRCNTFN");
}

Str SPARTFN(Run& run, const Str& text, const Str& seps, int n) {
  int count = STRCNTFN(run, text, seps);
  // The refusal is an ordinary text, which a caller cannot tell from a part reading the same.
  if (n < 1 || n > count) return "Out of range";
  Str part;
  scanParts(run, text, seps, n, &part, "SPARTFN");
  return part;
}

Str LTRIMFN(const Str& s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return s.substr(i);
}

Str RTRIMFN(const Str& s) {
  std::size_t n = s.size();
  while (n > 0 && isBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

Str NOBLANKFN(const Str& s) {
  Str out;
  for (char c : s)
    if (!isBlank(c)) out += c;
  return out;
}

// Changes A to Z only; accented letters of the code page stay as they are.
Str LOWERFN(Str s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool ISDEVICEFN(const Str& name) {
  static const char* const kDevices[] = {"CON",  "PRN",  "NUL",  "LPT1", "LPT2", "LPT3",
                                         "COM1", "COM2", "COM3", "COM4", "AUX",  "CLOCK$"};
  Str up = name;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // The whole name must match: "con" is a device, "con.txt" is not.
  for (const char* d : kDevices)
    if (up == d) return true;
  return false;
}

Str LPADFN(int width, const Str& s) {
  // A text that already fills the width comes back whole, never cut; LPADFN(5, "42") puts three
  // blanks before it.
  if (width <= 0 || static_cast<int>(s.size()) >= width) return s;
  return shortStr(Str(width - s.size(), ' ') + s);
}

}  // namespace common
