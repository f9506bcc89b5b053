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
  if (exact) return answer == alternative;
  auto relax = [](Str s) {
    for (char& c : s)
      if (c == '-') c = ' ';
    return common::NOBLANKFN(s);
  };
  const Str a = relax(answer), b = relax(alternative);
  if (a.size() != b.size()) return false;
  // Two characters match when they fold to the same small letter; a capital with two small
  // letters (Σ: σ ς; I: i ı) matches either.
  const auto& fold = page.foldTable();
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<std::uint8_t>(a[i]), y = static_cast<std::uint8_t>(b[i]);
    const std::uint8_t fx = fold[x], ax = page.foldAlternative(x), fy = fold[y], ay = page.foldAlternative(y);
    if (fx != fy && fx != ay && ax != fy && ax != ay) return false;
  }
  return true;
}

bool MATCHANSWER(common::Run& run, const Str& answer, const Str& stored, bool exact) {
  const int k = common::STRCNTFN(run, stored, ",;");
  for (int j = 1; j <= k; ++j)
    if (SAMEANSFN(answer, common::SPARTFN(run, stored, ",;", j), exact, run.pc.codePage())) return true;
  return false;
}

}  // namespace exam
