// Answer matching: the stored word's alternatives, compared relaxed or exactly.
#include "exam/exam.h"
#include "common/textutil.h"

namespace exam {

Str MATCHFOLDFN(const Str& text, const pc::CodePage& page) {
  const auto& fold = page.foldTable();
  Str out = text;
  for (char& ch : out) ch = static_cast<char>(fold[static_cast<unsigned char>(ch)]);
  return out;
}

bool SAMEANSFN(const Str& answer, const Str& alternative, bool exact, const pc::CodePage& page) {
  Str a = answer, b = alternative;
  if (!exact) {
    auto relax = [&page](Str s) {
      for (char& c : s)
        if (c == '-') c = ' ';
      return common::NOBLANKFN(MATCHFOLDFN(s, page));
    };
    a = relax(a), b = relax(b);
  }
  return a == b;
}

bool MATCHANSWER(common::Run& run, const Str& answer, const Str& stored, bool exact) {
  const int k = common::STRCNTFN(run, stored, ",;");
  for (int j = 1; j <= k; ++j)
    if (SAMEANSFN(answer, common::SPARTFN(run, stored, ",;", j), exact, run.pc.codePage())) return true;
  return false;
}

}  // namespace exam
