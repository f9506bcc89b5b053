// libFuzzer target: the part functions, answer matching, the UTF-8 conversions, the terminal's
// key decoder and typed text over arbitrary texts. The first byte chooses the separator set; the
// rest is split into two texts at the first NUL.
#include <cstdint>
#include <string>

#include "exam/exam.h"
#include "platform/text/codepage.h"
#include "platform/keys.h"
#include "platform/testing/scripted_host.h"
#include "hosts/term/keymap.h"
#include "common/textutil.h"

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
    const int n = common::STRCNTFN(run, a, seps);
    for (int i = 0; i <= n + 1; ++i) {
      const std::string part = common::SPARTFN(run, a, seps, i);
      if (i >= 1 && i <= n && (part.empty() || part.size() > a.size())) __builtin_trap();
    }
    exam::MATCHANSWER(run, b, a, data[0] & 1);
    return 0;
  });
  const std::string cp = pc::CodePage::cp437().fromUtf8(rest);
  if (cp.size() > rest.size()) __builtin_trap();
  const std::string back = pc::CodePage::cp437().toUtf8(cp);
  if (pc::CodePage::cp437().fromUtf8(back).size() != cp.size()) __builtin_trap();

  // The key decoder, fed in pieces (their length from the first byte) a few milliseconds apart:
  // every code is a byte, and nothing stays held once the delay has passed.
  pc::term::KeyDecoder decoder;
  pc::key::KeyQueue queue;
  const std::size_t piece = data[0] % 7 + 1;
  std::int64_t t_ms = 0;
  for (std::size_t at = 0; at < rest.size(); at += piece, t_ms += data[0] % 40)
    decoder.feed(std::string_view(rest).substr(at, piece), t_ms, pc::CodePage::cp437(), queue);
  decoder.expire(pc::CodePage::cp437(), queue);
  if (decoder.deadline_ms() != -1) __builtin_trap();
  const std::vector<int> codes = queue.take();
  if (!queue.empty()) __builtin_trap();
  if (!rest.empty() && codes.empty()) __builtin_trap();
  for (int c : codes)
    if (c < 0 || c > 255) __builtin_trap();

  // The same bytes as typed text arriving in pieces (the window's and the page's text events).
  pc::key::KeyQueue typed;
  for (std::size_t at = 0; at < rest.size(); at += piece)
    typed.text(std::string_view(rest).substr(at, piece), pc::CodePage::cp437());
  const std::vector<int> typedCodes = typed.take();
  if (!rest.empty() && typedCodes.empty()) __builtin_trap();
  for (int c : typedCodes)
    if (c < 0 || c > 255) __builtin_trap();
  return 0;
}
