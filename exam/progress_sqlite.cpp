// The progress store in an SQLite file: one table of pairs, the WAL journal, each answer a
// transaction of its own, a busy timeout so that two runs on one store both go on. Every value
// from outside (vocabulary names, words) reaches SQL only as a bound parameter.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "exam/progress.h"

namespace exam {

namespace {

// How long a statement waits for another run's write to end before it gives up.
constexpr int kBusyTimeout_ms = 10000;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS progress ("
    " vocabulary TEXT NOT NULL, first TEXT NOT NULL, second TEXT NOT NULL,"
    " box INTEGER NOT NULL, answered INTEGER NOT NULL,"
    " PRIMARY KEY (vocabulary, first, second)) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT first, second, box, answered FROM progress WHERE vocabulary = ?1";
constexpr const char* kUpsert =
    "INSERT INTO progress (vocabulary, first, second, box, answered) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (vocabulary, first, second) DO UPDATE SET box = excluded.box, answered = excluded.answered";

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepared() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// A damaged file, or one that is no database: set aside, never repaired.
bool unreadable(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string failure(sqlite3* db, int rc) {
  const char* m = db ? sqlite3_errmsg(db) : nullptr;
  return m && *m ? m : sqlite3_errstr(rc);
}

class SqliteStore final : public ProgressStore {
 public:
  explicit SqliteStore(sqlite3* db) : closer_{db}, db_(db), select_(db, kSelect), upsert_(db, kUpsert) {}
  int prepared() const { return select_.prepared() != SQLITE_OK ? select_.prepared() : upsert_.prepared(); }

  bool load(const std::string& vocabulary, std::map<PairKey, leitner::Progress>& into, std::string& why) override {
    sqlite3_stmt* s = select_.get();
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, vocabulary.data(), static_cast<int>(vocabulary.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      auto text = [s](int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
      };
      leitner::Progress p;
      p.box = sqlite3_column_int(s, 2);
      p.answered = sqlite3_column_int64(s, 3);
      if (p.box < leitner::kNew || p.box > leitner::kBoxes) p.box = 1;
      into[{text(0), text(1)}] = p;
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) why = failure(db_, rc);
    return rc == SQLITE_DONE;
  }

  bool save(const std::string& vocabulary, const PairKey& pair, const leitner::Progress& p, std::string& why) override {
    sqlite3_stmt* s = upsert_.get();
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, vocabulary.data(), static_cast<int>(vocabulary.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, pair.first.data(), static_cast<int>(pair.first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, pair.second.data(), static_cast<int>(pair.second.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 4, p.box);
    sqlite3_bind_int64(s, 5, p.answered);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) why = failure(db_, rc);
    return rc == SQLITE_DONE;
  }

 private:
  // Closes the connection after the statements are finalized (members end in reverse order).
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer_;
  sqlite3* db_;
  Statement select_, upsert_;
};

int userVersion(sqlite3* db, int& version) {
  Statement s(db, "PRAGMA user_version");
  if (s.prepared() != SQLITE_OK) return s.prepared();
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) return rc;
  version = sqlite3_column_int(s.get(), 0);
  return SQLITE_OK;
}

int exec(sqlite3* db, const char* sql) {
  Statement s(db, sql);
  if (s.prepared() != SQLITE_OK) return s.prepared();
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Renames `file` to a name beside it that no file has yet (`file` + suffix, then -2, -3...),
// with its journal files; never replaces a file. The new name, or empty when it could not.
std::string setAside(const std::string& file, const std::string& suffix) {
  for (int n = 1; n < 1000; ++n) {
    const std::string to = file + suffix + (n > 1 ? "-" + std::to_string(n) : "");
    if (::link(file.c_str(), to.c_str()) == 0) {
      ::unlink(file.c_str());
    } else if (errno == EEXIST) {
      continue;
    } else {
      std::error_code ec;
      if (std::filesystem::exists(to, ec)) continue;
      if (::rename(file.c_str(), to.c_str()) != 0) return {};
    }
    for (const char* journal : {"-wal", "-shm"}) {
      std::error_code ec;
      if (std::filesystem::exists(file + journal, ec)) std::filesystem::rename(file + journal, to + journal, ec);
    }
    return to;
  }
  return {};
}

}  // namespace

std::string progressFile(const std::string& dataHome) { return dataHome + "/lexidril/progress.db"; }

StoreOpening openProgressStore(const std::string& dataHome) {
  StoreOpening o;
  if (dataHome.empty()) {
    o.message = "Progress not kept: no home folder";
    return o;
  }
  const std::string file = progressFile(dataHome);
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    o.message = "Progress not kept: cannot create its folder\n" + folder.string();
    return o;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](const std::string& what) {
    o.message = "Progress not kept: " + what + "\n" + file;
    sqlite3_close_v2(db);
    return std::move(o);
  };
  if (rc != SQLITE_OK) return fail("cannot open its store (" + failure(db, rc) + ")");
  // Until the file is known to be a store of this layout, closing it writes nothing to it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeout_ms);
  auto aside = [&](const std::string& what, const std::string& suffix) {
    sqlite3_close_v2(db);
    db = nullptr;
    o.setAside = setAside(file, suffix);
    o.message = "Progress not kept: " + what + "\n" +
                (o.setAside.empty() ? "left as it is: " + file : "set aside as " + o.setAside);
    return std::move(o);
  };
  int version = 0;
  rc = userVersion(db, version);
  if (unreadable(rc)) return aside("its store is unreadable", ".unreadable");
  if (rc != SQLITE_OK) return fail("cannot read its store (" + failure(db, rc) + ")");
  if (version > kProgressLayout) return aside("its store is of a newer version", ".newer");
  if (sqlite3_db_readonly(db, "main") == 1) return fail("cannot write its store");
  if (version < kProgressLayout) {
    rc = exec(db, "PRAGMA journal_mode=WAL");
    if (unreadable(rc)) return aside("its store is unreadable", ".unreadable");
    if (rc == SQLITE_OK) rc = exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = userVersion(db, version);  // another run may have made it meanwhile
    if (rc == SQLITE_OK && version > kProgressLayout) {
      exec(db, "ROLLBACK");
      return aside("its store is of a newer version", ".newer");
    }
    if (rc == SQLITE_OK && version < kProgressLayout) {
      rc = exec(db, kCreate);
      if (rc == SQLITE_OK) rc = exec(db, "PRAGMA user_version = 1");
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
      exec(db, "ROLLBACK");
      if (unreadable(rc)) return aside("its store is unreadable", ".unreadable");
      return fail("cannot create its store (" + failure(db, rc) + ")");
    }
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  auto store = std::make_unique<SqliteStore>(db);
  rc = store->prepared();
  if (rc != SQLITE_OK) {
    if (unreadable(rc)) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      store.reset();
      o.setAside = setAside(file, ".unreadable");
      o.message = "Progress not kept: its store is unreadable\n" +
                  (o.setAside.empty() ? "left as it is: " + file : "set aside as " + o.setAside);
      return o;
    }
    o.message = "Progress not kept: cannot read its store (" + failure(db, rc) + ")\n" + file;
    return o;
  }
  o.store = std::move(store);
  return o;
}

}  // namespace exam
