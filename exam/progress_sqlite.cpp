// The progress store in an SQLite file: one table of pairs, the WAL journal, each answer a
// transaction of its own, a busy timeout so that two runs on one store both go on. Every value
// from outside (vocabulary names, words) reaches SQL only as a bound parameter.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "exam/progress.h"

namespace exam {

namespace {

// How long a statement waits for another run's write to end before it gives up.
constexpr int kBusyTimeout_ms = 10000;
constexpr int kRetry_ms = 20;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS pairs ("
    " first TEXT NOT NULL, second TEXT NOT NULL, box INTEGER NOT NULL, answered INTEGER NOT NULL,"
    " PRIMARY KEY (first, second)) WITHOUT ROWID";
// Layout 1's rows (its table progress: vocabulary, first, second, box, answered), each pair once:
// its latest answer in any file.
constexpr const char* kCarryOver =
    "INSERT INTO pairs (first, second, box, answered)"
    " SELECT first, second, box, answered FROM progress WHERE true ORDER BY answered"
    " ON CONFLICT (first, second) DO UPDATE SET box = excluded.box, answered = excluded.answered"
    " WHERE excluded.answered >= pairs.answered";
constexpr const char* kSelect = "SELECT box, answered FROM pairs WHERE first = ?1 AND second = ?2";
constexpr const char* kUpsert =
    "INSERT INTO pairs (first, second, box, answered) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (first, second) DO UPDATE SET box = excluded.box, answered = excluded.answered";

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
  if ((rc & 0xFF) == SQLITE_FULL) return "the disk is full";
  const char* m = db ? sqlite3_errmsg(db) : nullptr;
  return m && *m ? m : sqlite3_errstr(rc);
}

// An open store file: the connection and its two statements.
struct Connection {
  explicit Connection(sqlite3* d) : closer{d}, db(d), select(d, kSelect), upsert(d, kUpsert) {}
  int prepared() const { return select.prepared() != SQLITE_OK ? select.prepared() : upsert.prepared(); }
  // Closes the connection after the statements are finalized (members end in reverse order).
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer;
  sqlite3* db;
  Statement select, upsert;
};

// Opens the store `file` (creating it, or a layout it can carry over), or gives the reason in
// o.message; a file it cannot read, or of a later layout, is set aside first (o.setAside).
std::unique_ptr<Connection> connect(const std::string& file, StoreOpening& o);
// Renames `file` aside (see below); the new name, or empty when it could not.
std::string setAside(const std::string& file, const std::string& suffix);
int exec(sqlite3* db, const char* sql);

class SqliteStore final : public ProgressStore {
 public:
  SqliteStore(std::string file, std::unique_ptr<Connection> c) : file_(std::move(file)), c_(std::move(c)) {}

  bool load(const std::vector<PairKey>& pairs, std::map<PairKey, leitner::Progress>& into,
            std::string& why) override {
    int rc = loadFrom(pairs, into);
    if (unreadable(rc) && startAfresh()) rc = loadFrom(pairs, into);
    if (rc != SQLITE_DONE) why = failure(c_ ? c_->db : nullptr, rc);
    return rc == SQLITE_DONE;
  }

  bool save(const PairKey& pair, const leitner::Progress& p, std::string& why) override {
    int rc = saveTo(pair, p);
    if (unreadable(rc) && startAfresh()) rc = saveTo(pair, p);
    if (rc != SQLITE_DONE) why = failure(c_ ? c_->db : nullptr, rc);
    return rc == SQLITE_DONE;
  }

  std::string takeNotice() override { return std::exchange(notice_, {}); }

 private:
  // Each pair looked up by its key, in one read transaction.
  int loadFrom(const std::vector<PairKey>& pairs, std::map<PairKey, leitner::Progress>& into) {
    if (!c_) return SQLITE_CANTOPEN;
    int rc = exec(c_->db, "BEGIN");
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* s = c_->select.get();
    std::map<PairKey, leitner::Progress> rows;
    for (const PairKey& key : pairs) {
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.first.data(), static_cast<int>(key.first.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 2, key.second.data(), static_cast<int>(key.second.size()), SQLITE_STATIC);
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        leitner::Progress p;
        p.box = sqlite3_column_int(s, 0);
        p.answered = sqlite3_column_int64(s, 1);
        if (p.box < leitner::kNew || p.box > leitner::kBoxes) p.box = 1;
        rows[key] = p;
        rc = sqlite3_step(s);
      }
      if (rc != SQLITE_DONE) break;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    exec(c_->db, "COMMIT");
    if (rc == SQLITE_DONE || pairs.empty()) {
      into.merge(rows);
      return SQLITE_DONE;
    }
    return rc;
  }

  int saveTo(const PairKey& pair, const leitner::Progress& p) {
    if (!c_) return SQLITE_CANTOPEN;
    sqlite3_stmt* s = c_->upsert.get();
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, pair.first.data(), static_cast<int>(pair.first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, pair.second.data(), static_cast<int>(pair.second.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, p.box);
    sqlite3_bind_int64(s, 4, p.answered);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
  }

  // The file turned out damaged past what opening it read: it is set aside (never written
  // again) and a new store takes its place for the rest of the run. False when none could.
  bool startAfresh() {
    sqlite3_db_config(c_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    c_.reset();
    const std::string aside = setAside(file_, ".unreadable");
    if (aside.empty()) {
      notice_ = "Progress not kept: its store is unreadable\nleft as it is: " + file_;
      return false;
    }
    StoreOpening o;
    c_ = connect(file_, o);
    notice_ = c_ ? "Unreadable progress store set aside, a new one started:\n" + aside
                 : "Unreadable progress store set aside as\n" + aside + "\n" + o.message;
    return c_ != nullptr;
  }

  std::string file_;
  std::unique_ptr<Connection> c_;
  std::string notice_;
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

namespace {

std::unique_ptr<Connection> connect(const std::string& file, StoreOpening& o) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // What went wrong, then the file: two lines of the prompt window, the prompt the third.
  auto fail = [&](const std::string& what) {
    o.message = "Progress not kept: " + what + "\n" + file;
    sqlite3_close_v2(db);
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail(failure(db, rc));
  // Until the file is known to be a store of this layout, closing it writes nothing to it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeout_ms);
  auto aside = [&](const std::string& what, const std::string& suffix) {
    sqlite3_close_v2(db);
    db = nullptr;
    o.setAside = setAside(file, suffix);
    o.message = "Progress not kept: " + what + "\n" +
                (o.setAside.empty() ? "left as it is: " + file : "set aside as " + o.setAside);
    return nullptr;
  };
  int version = 0;
  rc = userVersion(db, version);
  if (unreadable(rc)) return aside("its store is unreadable", ".unreadable");
  if (rc != SQLITE_OK) return fail(failure(db, rc));
  if (version > kProgressLayout) return aside("its store is of a newer version", ".newer");
  if (sqlite3_db_readonly(db, "main") == 1) return fail("cannot write its store");
  // Making the store, or carrying an earlier layout over. Two runs starting at the same moment
  // may find each other holding the file where SQLite does not wait (changing the journal mode,
  // a read turning into a write): the step is tried again until the busy timeout has passed.
  for (int waited_ms = 0; version < kProgressLayout; waited_ms += kRetry_ms) {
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
      if (rc == SQLITE_OK && version == 1) rc = exec(db, kCarryOver);
      if (rc == SQLITE_OK && version == 1) rc = exec(db, "DROP TABLE progress");
      if (rc == SQLITE_OK) rc = exec(db, "PRAGMA user_version = 2");
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc == SQLITE_OK) break;
    const std::string why = failure(db, rc);  // before the rollback has its own say
    exec(db, "ROLLBACK");
    if (unreadable(rc)) return aside("its store is unreadable", ".unreadable");
    if ((rc & 0xFF) != SQLITE_BUSY || waited_ms >= kBusyTimeout_ms) return fail(why);
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetry_ms));
    rc = userVersion(db, version);
    if (rc != SQLITE_OK) return fail(failure(db, rc));
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  auto c = std::make_unique<Connection>(db);
  rc = c->prepared();
  if (rc != SQLITE_OK) {
    const std::string why = failure(db, rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    c.reset();
    if (unreadable(rc)) return aside("its store is unreadable", ".unreadable");
    o.message = "Progress not kept: " + why + "\n" + file;
    return nullptr;
  }
  return c;
}

}  // namespace

StoreOpening openProgressStoreFor(const std::string& dataHome, const std::string&) {
  return openProgressStore(dataHome);
}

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
  std::unique_ptr<Connection> c = connect(file, o);
  if (!c && !o.setAside.empty()) {
    // The unusable file is out of the way: a new store serves this run and the next ones.
    const bool newer = o.message.find("newer") != std::string::npos;
    StoreOpening fresh;
    c = connect(file, fresh);
    o.message = std::string(newer ? "Newer" : "Unreadable") + " progress store set aside" +
                (c ? ", a new one started:\n" + o.setAside : " as\n" + o.setAside + "\n" + fresh.message);
  }
  if (c) o.store = std::make_unique<SqliteStore>(file, std::move(c));
  return o;
}

}  // namespace exam
