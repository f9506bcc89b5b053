// Google Benchmark: the loader (1000 pairs, and a 1 GB file whose reading stops after pair
// 1001; the same pairs as a card package of 1000 notes and as a CSV file of 5000 rows), the sort
// of 1000 pairs already in order, answer matching, and storing one answer of --learn.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "exam/exam.h"
#include "exam/progress.h"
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

// A card package of n notes with the pairs of pairsText (the older schema, one Basic note type).
std::string packageBytes(int n) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE col (id integer primary key, ver integer, models text);"
               "INSERT INTO col VALUES (1, 11, '{\"1\":{\"name\":\"Basic\",\"type\":0,\"flds\":["
               "{\"name\":\"English\",\"ord\":0},{\"name\":\"French\",\"ord\":1}],\"tmpls\":[{\"ord\":0,"
               "\"qfmt\":\"{{English}}\",\"afmt\":\"{{FrontSide}}<hr id=answer>{{French}}\"}]}}');"
               "CREATE TABLE notes (id integer primary key, guid text, mid integer, mod integer, usn integer, "
               "tags text, flds text, sfld integer, csum integer, flags integer, data text);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?1, 'g', 1, 0, 0, '', ?2, 0, 0, 0, '')", -1, &st, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < n; ++i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "word number %04d\x1ftranslation %04d, autre %04d", i, i, i);
    sqlite3_bind_int(st, 1, i + 1);
    sqlite3_bind_text(st, 2, buf, -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
  const std::string collection(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  sqlite3_close(db);
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(mem);
  zip_t* z = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
  zip_file_add(z, "collection.anki2", zip_source_buffer(z, collection.data(), collection.size(), 0), 0);
  zip_close(z);
  zip_source_open(mem);
  zip_source_seek(mem, 0, SEEK_END);
  std::string out(static_cast<std::size_t>(zip_source_tell(mem)), '\0');
  zip_source_seek(mem, 0, SEEK_SET);
  zip_source_read(mem, out.data(), out.size());
  zip_source_close(mem);
  zip_source_free(mem);
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The same 1000 pairs as BM_Load1000Pairs, from a card package.
void BM_Load1000NotePackage(benchmark::State& state) {
  static const std::string dir = makeDir();
  static const bool written = (writeFile(dir + "/deck.apkg", packageBytes(1000)), true);
  (void)written;
  loadFile(state, dir, "deck.apkg");
}
BENCHMARK(BM_Load1000NotePackage)->Unit(benchmark::kMicrosecond);

// A spreadsheet's 5000 rows of the same kind (the first 1000 are kept).
void BM_Load5000RowCsv(benchmark::State& state) {
  static const std::string dir = makeDir();
  static const bool written = [] {
    std::string t;
    for (int i = 0; i < 5000; ++i) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "word number %04d,\"translation %04d, autre %04d\"\r\n", i, i, i);
      t += buf;
    }
    writeFile(dir + "/rows.csv", t);
    return true;
  }();
  (void)written;
  loadFile(state, dir, "rows.csv");
}
BENCHMARK(BM_Load5000RowCsv)->Unit(benchmark::kMicrosecond);

// One answer of --learn stored: its own transaction on a real file (WAL journal, synced), in a
// store that already holds the pairs of 100 vocabularies of 1000 pairs.
void BM_StoreAnswer(benchmark::State& state) {
  static const std::string dir = makeDir();
  static exam::StoreOpening opened = [] {
    exam::StoreOpening o = exam::openProgressStore(dir);
    sqlite3* db = nullptr;
    sqlite3_open(exam::progressFile(dir).c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pairs VALUES (?1, ?2, 2, 20000)", -1, &st, nullptr);
    for (int v = 0; v < 100; ++v)
      for (int i = 0; i < 1000; ++i) {
        const std::string w = "word " + std::to_string(v) + " number " + std::to_string(i);
        const std::string t = "translation " + std::to_string(i);
        sqlite3_bind_text(st, 1, w.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, t.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return o;
  }();
  std::string why;
  int i = 0;
  for (auto _ : state) {
    const exam::PairKey pair{"word 7 number " + std::to_string(i % 1000), "translation " + std::to_string(i % 1000)};
    const bool ok = opened.store->save(pair, {1 + i % 5, 20000 + i}, why);
    benchmark::DoNotOptimize(ok);
    ++i;
  }
}
BENCHMARK(BM_StoreAnswer)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
