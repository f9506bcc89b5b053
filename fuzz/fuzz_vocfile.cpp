// libFuzzer target: the vocabulary loader over arbitrary file bytes (any encoding, any line ends).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "exam/exam.h"
#include "platform/testing/scripted_host.h"

// Writes each input to one file in a temporary directory made once per process, then loads it on a
// fresh machine and traps when a load that returns breaks the store's limits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/lgfuzz-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  const std::string path = dir + "/input.voc";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  pc::ScriptedHost host;
  pc::Machine m(host);
  m.currentDirectory = dir;
  exam::ExamRun run(m);
  pc::runProgram(m, [&](pc::Machine&) {
    exam::RESERVEWORDS(run);
    run.store.askable.assign(exam::kStoreEntries, true);
    // OPENVOC adds .voc to the bare name, which gives the file written above.
    const int n = exam::LOADVOC(run, "input");
    if (n < 1 || n > exam::kMaxPairs) __builtin_trap();
    // Entry 0 holds the titles, so n pairs end at entry n.
    for (int k = 0; k <= n; ++k)
      if (run.store.firstWords[k].size() > 64 || run.store.secondWords[k].size() > 64) __builtin_trap();
    return 0;
  });
  return 0;
}
