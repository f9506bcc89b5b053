// The progress store on real SQLite files in a temporary folder: created on first use, answers
// kept across openings, a damaged file and one of a newer layout set aside untouched (a new store
// in their place), a folder it cannot create or write, two writers at once, and outside text that
// is only ever data.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "exam/progress.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using exam::leitner::Progress;

std::string bytesOf(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs SQL on a file with SQLite itself, as another program would.
void sql(const std::string& file, const std::string& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

int version(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  sqlite3_step(s);
  const int v = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

std::map<exam::PairKey, Progress> loaded(exam::ProgressStore& store, const std::vector<exam::PairKey>& pairs) {
  std::map<exam::PairKey, Progress> m;
  std::string why;
  EXPECT_TRUE(store.load(pairs, m, why)) << why;
  return m;
}

const exam::PairKey kDog{"dog", "chien"}, kCat{"cat", "chat"};

TEST(ProgressStore, CreatedOnFirstUseAndKeptAcrossOpenings) {
  lgtest::TempDir home;
  const std::string file = exam::progressFile(home.path.string());
  EXPECT_EQ(file, home.path.string() + "/lexidril/progress.db");
  {
    exam::StoreOpening o = exam::openProgressStore(home.path.string());
    ASSERT_TRUE(o.store) << o.message;
    EXPECT_EQ(o.message, "");
    std::string why;
    EXPECT_TRUE(o.store->save(kDog, {2, 100}, why)) << why;
    EXPECT_TRUE(o.store->save(kDog, {3, 102}, why)) << why;  // replaces
    EXPECT_TRUE(o.store->save(kCat, {1, 102}, why)) << why;
  }
  EXPECT_EQ(version(file), exam::kProgressLayout);
  exam::StoreOpening again = exam::openProgressStore(home.path.string());
  ASSERT_TRUE(again.store) << again.message;
  const std::map<exam::PairKey, Progress> expect = {{kDog, {3, 102}}, {kCat, {1, 102}}};
  EXPECT_EQ(loaded(*again.store, {kDog, kCat, {"house", "maison"}}), expect);
  EXPECT_EQ(loaded(*again.store, {kCat}).size(), 1u);
  EXPECT_TRUE(loaded(*again.store, {{"dog", "Chien"}, {"chien", "dog"}}).empty());
}

// Words and names are data, whatever they hold: quotes, SQL, a NUL-free mix of scripts.
TEST(ProgressStore, OutsideTextIsOnlyData) {
  lgtest::TempDir home;
  exam::StoreOpening o = exam::openProgressStore(home.path.string());
  ASSERT_TRUE(o.store);
  const exam::PairKey pair{"'); DELETE FROM pairs; --", "\xc3\xa9" "cole, coll\xc3\xa8ge %_"};
  std::string why;
  ASSERT_TRUE(o.store->save(pair, {4, 7}, why)) << why;
  const std::map<exam::PairKey, Progress> expect = {{pair, {4, 7}}};
  EXPECT_EQ(loaded(*o.store, {pair}), expect);
  EXPECT_TRUE(loaded(*o.store, {{"%", "%"}, {"'); DELETE FROM pairs; --", "%"}}).empty());
}

// A store of the first layout, which knew a pair by its file too, as an earlier run left it: its
// rows are carried over once, each pair with its latest answer in any file.
TEST(ProgressStore, CarriesTheFirstLayoutOver) {
  lgtest::TempDir home;
  fs::create_directories(home.path / "lexidril");
  const std::string file = exam::progressFile(home.path.string());
  sql(file,
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE progress (vocabulary TEXT NOT NULL, first TEXT NOT NULL, second TEXT NOT NULL,"
      " box INTEGER NOT NULL, answered INTEGER NOT NULL, PRIMARY KEY (vocabulary, first, second)) WITHOUT ROWID;"
      "INSERT INTO progress VALUES ('/v/b.voc', 'dog', 'chien', 5, 20010);"
      "INSERT INTO progress VALUES ('/v/a.voc', 'dog', 'chien', 2, 20000);"
      "INSERT INTO progress VALUES ('/old/a.voc', 'cat', 'chat', 3, 19000);"
      "INSERT INTO progress VALUES ('/v/a.voc', 'cat', 'chat', 1, 19500);"
      "PRAGMA user_version = 1;");
  exam::StoreOpening o = exam::openProgressStore(home.path.string());
  ASSERT_TRUE(o.store) << o.message;
  EXPECT_EQ(o.message, "");
  const std::map<exam::PairKey, Progress> expect = {{kDog, {5, 20010}}, {kCat, {1, 19500}}};
  EXPECT_EQ(loaded(*o.store, {kDog, kCat}), expect);
  EXPECT_EQ(version(file), exam::kProgressLayout);
  o.store.reset();
  exam::StoreOpening again = exam::openProgressStore(home.path.string());  // carried over once only
  ASSERT_TRUE(again.store) << again.message;
  EXPECT_EQ(loaded(*again.store, {kDog, kCat}), expect);
}

struct AsideCase {
  const char* name;
  std::function<void(const std::string& file)> make;
  const char* suffix;
  const char* message;
};

class SetAside : public ::testing::TestWithParam<AsideCase> {};

// A file it cannot use is renamed beside itself with its bytes untouched, and a new store serves
// the run that found it.
TEST_P(SetAside, RenamedUntouchedAndANewStoreNextTime) {
  const AsideCase& c = GetParam();
  lgtest::TempDir home;
  fs::create_directories(home.path / "lexidril");
  const std::string file = exam::progressFile(home.path.string());
  c.make(file);
  const std::string before = bytesOf(file);
  ASSERT_FALSE(before.empty());
  // A name already taken beside it is never replaced.
  std::ofstream(file + c.suffix) << "an earlier one";
  exam::StoreOpening o = exam::openProgressStore(home.path.string());
  EXPECT_EQ(o.setAside, file + c.suffix + "-2");
  EXPECT_EQ(o.message, std::string(c.message) + " progress store set aside, a new one started:\n" + o.setAside);
  EXPECT_EQ(bytesOf(o.setAside), before);
  EXPECT_EQ(bytesOf(file + c.suffix), "an earlier one");
  ASSERT_TRUE(o.store);
  std::string why;
  EXPECT_TRUE(o.store->save(kDog, {2, 20000}, why)) << why;
  EXPECT_EQ(loaded(*o.store, {kDog}).size(), 1u);
  EXPECT_EQ(version(file), exam::kProgressLayout);
  EXPECT_EQ(bytesOf(o.setAside), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetAside,
    ::testing::Values(
        AsideCase{"Damaged",
                  [](const std::string& file) {
                    std::ofstream f(file, std::ios::binary);
                    for (int i = 0; i < 300; ++i) f << "not a database at all\n";
                  },
                  ".unreadable", "Unreadable"},
        AsideCase{"DamagedHeader",
                  [](const std::string& file) {
                    sql(file, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
                    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
                    f.seekp(0);
                    f << "SQLite format 9";
                  },
                  ".unreadable", "Unreadable"},
        AsideCase{"NewerLayout",
                  [](const std::string& file) {
                    sql(file, "CREATE TABLE cards (x); INSERT INTO cards VALUES ('kept'); PRAGMA user_version = 3;");
                  },
                  ".newer", "Newer"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ProgressStore, NoHomeOrAFolderItCannotCreate) {
  EXPECT_EQ(exam::openProgressStore("").message, "Progress not kept: no home folder");
  lgtest::TempDir tmp;
  const std::string plain = tmp.write("plain", "a file, not a folder");
  exam::StoreOpening o = exam::openProgressStore(plain);
  EXPECT_FALSE(o.store);
  EXPECT_EQ(o.message, "Progress not kept: cannot create its folder\n" + plain + "/lexidril");
  EXPECT_EQ(bytesOf(plain), "a file, not a folder");
}

TEST(ProgressStore, AReadOnlyFolder) {
  lgtest::TempDir tmp;
  fs::create_directories(tmp.path / "ro");
  ::chmod((tmp.path / "ro").c_str(), 0555);
  const bool writable = ::access((tmp.path / "ro").c_str(), W_OK) == 0;
  if (writable) {
    ::chmod((tmp.path / "ro").c_str(), 0755);
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  exam::StoreOpening o = exam::openProgressStore((tmp.path / "ro").string());
  EXPECT_FALSE(o.store);
  EXPECT_EQ(o.message, "Progress not kept: cannot create its folder\n" + (tmp.path / "ro/lexidril").string());
  // A store folder made read-only after the store was made: it cannot be written.
  ::chmod((tmp.path / "ro").c_str(), 0755);
  ASSERT_TRUE(exam::openProgressStore((tmp.path / "ro").string()).store);
  ::chmod((tmp.path / "ro/lexidril").c_str(), 0555);
  ::chmod(exam::progressFile((tmp.path / "ro").string()).c_str(), 0444);
  exam::StoreOpening ro = exam::openProgressStore((tmp.path / "ro").string());
  EXPECT_FALSE(ro.store);
  EXPECT_EQ(ro.setAside, "");
  ::chmod((tmp.path / "ro/lexidril").c_str(), 0755);
}

// A run killed between two answers: the answers it gave are in the store, which opens as usual.
TEST(ProgressStore, KilledBetweenTwoAnswers) {
  lgtest::TempDir home;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    exam::StoreOpening o = exam::openProgressStore(home.path.string());
    std::string why;
    const bool ok = o.store && o.store->save(kDog, {2, 10}, why);
    const char said = ok ? 'y' : 'n';
    if (::write(pipeFds[1], &said, 1) != 1) ::_exit(2);
    for (;;) ::pause();  // the next answer never comes
  }
  ::close(pipeFds[1]);
  char said = 0;
  ASSERT_EQ(::read(pipeFds[0], &said, 1), 1);  // the first answer is stored
  ::close(pipeFds[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(said, 'y');
  exam::StoreOpening o = exam::openProgressStore(home.path.string());
  ASSERT_TRUE(o.store) << o.message;
  const std::map<exam::PairKey, Progress> expect = {{kDog, {2, 10}}};
  EXPECT_EQ(loaded(*o.store, {kDog}), expect);
}

// Two runs on one store write at once, from its making on: both make or find it, and every answer
// of both is stored (each waits for the other's transaction instead of failing).
TEST(ProgressStore, TwoWritersAtOnce) {
  lgtest::TempDir home;
  constexpr int kAnswers = 150;
  std::string messages;
  std::mutex lock;
  auto writer = [&](const std::string& name, int& stored) {
    exam::StoreOpening o = exam::openProgressStore(home.path.string());
    if (!o.store) {
      std::lock_guard<std::mutex> hold(lock);
      messages += o.message;
      return;
    }
    for (int i = 0; i < kAnswers; ++i) {
      std::string why;
      if (o.store->save({name + std::to_string(i), "x"}, {1, i}, why)) ++stored;
    }
  };
  int storedA = 0, storedB = 0;
  std::thread a(writer, "a", std::ref(storedA)), b(writer, "b", std::ref(storedB));
  a.join();
  b.join();
  EXPECT_EQ(storedA, kAnswers) << messages;
  EXPECT_EQ(storedB, kAnswers) << messages;
  exam::StoreOpening o = exam::openProgressStore(home.path.string());
  ASSERT_TRUE(o.store);
  std::vector<exam::PairKey> all;
  for (const char* name : {"a", "b"})
    for (int i = 0; i < kAnswers; ++i) all.push_back({name + std::to_string(i), "x"});
  EXPECT_EQ(loaded(*o.store, all).size(), 2u * kAnswers);
}

}  // namespace
