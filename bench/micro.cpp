// Google Benchmark: the loader (1000 pairs, and a 1 GB file whose reading stops after pair
// 1001), the sort of 1000 pairs already in order, and answer matching.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "exam/exam.h"
#include "platform/testing/scripted_host.h"

namespace {

std::string makeDir() {
  char tmpl[] = "/tmp/lgbench-XXXXXX";
  return mkdtemp(tmpl);
}

std::string pairsText(int n) {
  std::string s = "English\r\nFrench\r\n";
  for (int i = 0; i < n; ++i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "word number %04d\r\ntranslation %04d, autre %04d\r\n", i, i, i);
    s += buf;
  }
  return s;
}

void loadFile(benchmark::State& state, const std::string& dir, const char* name) {
  for (auto _ : state) {
    pc::ScriptedHost host;
    pc::Machine m(host);
    m.currentDirectory = dir;
    exam::ExamRun run(m);
    int n = 0;
    pc::runProgram(m, [&](pc::Machine&) {
      exam::RESERVEWORDS(run);
      run.store.askable.assign(exam::kStoreEntries, true);
      n = exam::LOADVOC(run, name);
      return 0;
    });
    benchmark::DoNotOptimize(n);
  }
}

void BM_Load1000Pairs(benchmark::State& state) {
  static const std::string dir = makeDir();
  static const bool written = [] {
    FILE* f = std::fopen((dir + "/small.voc").c_str(), "wb");
    const std::string t = pairsText(1000);
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
    return true;
  }();
  (void)written;
  loadFile(state, dir, "small");
}
BENCHMARK(BM_Load1000Pairs)->Unit(benchmark::kMicrosecond);

// The same 1000 pairs in UTF-8 with the words in another alphabet: read as characters, the page
// chosen (here 866, after 437, 850, 852, 857 and 775 are tried) and every line encoded in it.
void BM_Load1000PairsChoosingThePage(benchmark::State& state) {
  static const std::string dir = makeDir();
  static const bool written = [] {
    std::string t = "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\nEnglish\r\n";  // Русский
    for (int i = 0; i < 1000; ++i) {
      char buf[160];
      // "слово номер NNNN" / "translation NNNN, autre NNNN"
      std::snprintf(buf, sizeof buf,
                    "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE \xD0\xBD\xD0\xBE\xD0\xBC\xD0\xB5\xD1\x80 %04d\r\n"
                    "translation %04d, autre %04d\r\n", i, i, i);
      t += buf;
    }
    FILE* f = std::fopen((dir + "/russian.voc").c_str(), "wb");
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
    return true;
  }();
  (void)written;
  loadFile(state, dir, "russian");
}
BENCHMARK(BM_Load1000PairsChoosingThePage)->Unit(benchmark::kMicrosecond);

void BM_Load1GBFile(benchmark::State& state) {
  static const std::string dir = makeDir();
  static const bool written = [] {
    const std::string path = dir + "/huge.voc";
    FILE* f = std::fopen(path.c_str(), "wb");
    const std::string t = pairsText(2000);
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
    // The rest of the gigabyte is a hole in the file: never read when reading stops in time.
    return truncate(path.c_str(), 1LL << 30) == 0;
  }();
  (void)written;
  loadFile(state, dir, "huge");
}
BENCHMARK(BM_Load1GBFile)->Unit(benchmark::kMicrosecond);

void BM_SortPairs1000Sorted(benchmark::State& state) {
  pc::ScriptedHost host;
  pc::Machine m(host);
  exam::ExamRun run(m);
  run.store.firstWords.assign(exam::kStoreEntries, "");
  run.store.secondWords.assign(exam::kStoreEntries, "");
  run.store.askable.assign(exam::kStoreEntries, true);
  for (int i = 1; i <= 1000; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "w%04d", i);
    run.store.firstWords[i] = buf;
  }
  for (auto _ : state) exam::SORTPAIRS(run, 1, 1000);
}
BENCHMARK(BM_SortPairs1000Sorted)->Unit(benchmark::kMicrosecond);

void BM_MatchAnswer(benchmark::State& state) {
  pc::ScriptedHost host;
  pc::Machine m(host);
  exam::ExamRun run(m);
  const std::string stored = "\x82" "cole, coll\x8A" "ge; lyc\x82" "e, institution scolaire";
  for (auto _ : state) benchmark::DoNotOptimize(exam::MATCHANSWER(run, "Institution-Scolaire", stored, false));
}
BENCHMARK(BM_MatchAnswer);

}  // namespace

BENCHMARK_MAIN();
