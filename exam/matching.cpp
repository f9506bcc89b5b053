// Answer matching: the stored word's alternatives, compared relaxed or exactly.
#include "exam/exam.h"
#include "shared/textutil.h"

namespace exam {

Str MATCHFOLDFN(const Str& text) {
  Str out = text;
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    int to = c;
    if (c >= 'A' && c <= 'Z') to = c + 32;
    else if (c == 128) to = 135;
    else if (c == 142) to = 132;
    else if (c == 143) to = 134;
    else if (c == 144) to = 130;
    else if (c == 146) to = 145;
    else if (c == 153) to = 148;
    else if (c == 154) to = 129;
    else if (c == 165) to = 164;
    ch = static_cast<char>(to);
  }
  return out;
}

bool SAMEANSFN(const Str& answer, const Str& alternative, bool exact) {
  Str a = answer, b = alternative;
  if (!exact) {
    auto relax = [](Str s) {
      for (char& c : s)
        if (c == '-') c = ' ';
      return shared::NOBLANKFN(MATCHFOLDFN(s));
    };
    a = relax(a), b = relax(b);
  }
  return a == b;
}

bool MATCHANSWER(shared::Run& run, const Str& answer, const Str& stored, bool exact) {
  const int k = shared::STRCNTFN(run, stored, ",;");
  for (int j = 1; j <= k; ++j)
    if (SAMEANSFN(answer, shared::SPARTFN(run, stored, ",;", j), exact)) return true;
  return false;
}

}  // namespace exam
