// Text utilities shared by both programs: the separated parts of a text, trimming, blanks,
// small letters, DOS device names and right alignment. Texts are CP437 short strings (at most
// 255 characters); a blank is any code of 32 or less.
#pragma once

#include <string>

namespace common {

struct Run;
using Str = std::string;

inline constexpr std::size_t kShortMax = 255;
// A short string: keeps the first `max` characters.
inline Str shortStr(Str s, std::size_t max = kShortMax) {
  if (s.size() > max) s.resize(max);
  return s;
}
inline bool isBlank(unsigned char c) { return c <= 32; }

// The number of parts of text separated by runs of the characters of seps. Stops the program
// for a text of 254 characters or more, and with a failure report when the scan overruns.
int STRCNTFN(Run& run, const Str& text, const Str& seps);
// Part n (from 1) of text, or "Out of range" when n is outside 1..count.
Str SPARTFN(Run& run, const Str& text, const Str& seps, int n);

Str LTRIMFN(const Str& s);
Str RTRIMFN(const Str& s);
Str NOBLANKFN(const Str& s);
Str LOWERFN(Str s);
bool ISDEVICEFN(const Str& name);
Str LPADFN(int width, const Str& s);

}  // namespace common
