// libFuzzer target: the part functions, answer matching and the UTF-8 conversions over arbitrary
// texts. The first byte chooses the separator set; the rest is split into two texts at the
// first NUL.
#include <cstdint>
#include <string>

#include "exam/exam.h"
#include "platform/cp437.h"
#include "platform/scripted_host.h"
#include "shared/textutil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kSeps[] = {", ", ",;", "", ",\xFF", "abc"};
  const std::string seps = kSeps[data[0] % 5];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = rest.find('\0');
  const std::string a = rest.substr(0, cut), b = cut == std::string::npos ? "" : rest.substr(cut + 1);

  pc::ScriptedHost host;
  pc::Machine m(host);
  exam::ExamRun run(m);
  pc::runProgram(m, [&](pc::Machine&) {
    const int n = shared::STRCNTFN(run, a, seps);
    for (int i = 0; i <= n + 1; ++i) {
      const std::string part = shared::SPARTFN(run, a, seps, i);
      if (i >= 1 && i <= n && (part.empty() || part.size() > a.size())) __builtin_trap();
    }
    exam::MATCHANSWER(run, b, a, data[0] & 1);
    return 0;
  });
  const std::string cp = pc::utf8ToCp437(rest);
  if (cp.size() > rest.size()) __builtin_trap();
  const std::string back = pc::cp437ToUtf8(cp);
  if (pc::utf8ToCp437(back).size() != cp.size()) __builtin_trap();
  return 0;
}
