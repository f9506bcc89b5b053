// Card packages (.apkg, .colpkg): a zip archive holding an SQLite collection. The archive is
// read in memory, each entry in bounded pieces up to a fixed share of memory; the collection is
// chosen by the package's `meta` entry where it has one (a zstd frame for the newest), else the
// newest of the older names; the database is opened read-only from memory with fixed queries.
// Nothing is written anywhere. Front and back of each note come from its note type's first card
// template; cloze notes are passed over and counted; media are not read.
#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "exam/readers/readers.h"

namespace exam::readers {

namespace {

// The most an entry of a package may inflate to: many times the package, within a fixed bound.
std::size_t inflateLimit(std::size_t packageBytes) {
  const std::size_t floor = 16u << 20, ceiling = 512u << 20;
  return std::clamp(packageBytes * 32, floor, ceiling);
}

// Sets `error` and gives no value.
std::nullopt_t fail(std::string& error, std::string what) {
  error = std::move(what);
  return std::nullopt;
}

// ---- zip ----

struct Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
};

// The entry `name` inflated; nullopt when the archive has none, or when it inflates past `limit`
// or does not inflate (then `error` says so).
std::optional<std::string> entry(zip_t* z, const char* name, std::size_t limit, std::string& error) {
  const zip_int64_t index = zip_name_locate(z, name, 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size > limit)
    return fail(error, std::string("holds an entry (") + name + ") that inflates past " + std::to_string(limit >> 20) + " MiB");
  zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
  if (!f) return fail(error, std::string("has an entry (") + name + ") that cannot be read");
  std::string out;
  if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));  // at most `limit`
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const zip_int64_t n = zip_fread(f, chunk.data(), chunk.size());
    if (n < 0) {
      zip_fclose(f);
      return fail(error, std::string("has a damaged entry (") + name + ")");
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      zip_fclose(f);
      return fail(error, std::string("holds an entry (") + name + ") that inflates past " + std::to_string(limit >> 20) + " MiB");
    }
    out.append(chunk.data(), static_cast<std::size_t>(n));
  }
  zip_fclose(f);
  return out;
}

// A zstd frame inflated (nullopt and `error` when it is damaged or inflates past `limit`).
std::optional<std::string> unzstd(const std::string& in, std::size_t limit, std::string& error) {
  std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (!ctx) return fail(error, "cannot be read (out of memory)");
  std::string out;
  std::vector<char> buf(ZSTD_DStreamOutSize());
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  std::size_t last = 1;
  while (input.pos < input.size) {
    ZSTD_outBuffer output{buf.data(), buf.size(), 0};
    last = ZSTD_decompressStream(ctx.get(), &output, &input);
    if (ZSTD_isError(last)) return fail(error, "holds a damaged compressed collection");
    if (out.size() + output.pos > limit)
      return fail(error, "holds a collection that inflates past " + std::to_string(limit >> 20) + " MiB");
    out.append(buf.data(), output.pos);
    if (output.pos == 0 && input.pos < input.size && last == 0) break;
  }
  if (last != 0) return fail(error, "holds a truncated compressed collection");
  return out;
}

// Field 1 (a varint) of a protobuf message; nullopt if absent.
std::optional<std::uint64_t> varintField1(std::string_view msg);

// ---- protobuf (the few fields read) ----

bool varint(std::string_view b, std::size_t& at, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64 && at < b.size(); shift += 7) {
    const auto byte = static_cast<unsigned char>(b[at++]);
    v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// The fields of a message: varints and length-delimited bytes, by field number (the last wins).
struct Message {
  std::map<std::uint64_t, std::uint64_t> ints;
  std::map<std::uint64_t, std::string_view> bytes;
};

Message message(std::string_view b) {
  Message m;
  std::size_t at = 0;
  while (at < b.size()) {
    std::uint64_t key = 0, v = 0;
    if (!varint(b, at, key)) break;
    const std::uint64_t field = key >> 3;
    switch (key & 7) {
      case 0:
        if (!varint(b, at, v)) return m;
        m.ints[field] = v;
        break;
      case 1:
        if (b.size() - at < 8) return m;
        at += 8;
        break;
      case 2:
        if (!varint(b, at, v) || v > b.size() - at) return m;
        m.bytes[field] = b.substr(at, static_cast<std::size_t>(v));
        at += static_cast<std::size_t>(v);
        break;
      case 5:
        if (b.size() - at < 4) return m;
        at += 4;
        break;
      default:
        return m;
    }
  }
  return m;
}

std::optional<std::uint64_t> varintField1(std::string_view msg) {
  const Message m = message(msg);
  const auto it = m.ints.find(1);
  if (it == m.ints.end()) return std::nullopt;
  return it->second;
}

// ---- SQLite ----

struct Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close(db);
  }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
  bool ok() const { return s != nullptr; }
  bool step() {
    rc = s ? sqlite3_step(s) : SQLITE_ERROR;
    return rc == SQLITE_ROW;
  }
  // Whether the rows ended as rows end (not by a fault or an interruption).
  bool fine() const { return rc == SQLITE_ROW || rc == SQLITE_DONE; }
  int rc = SQLITE_DONE;
  std::string text(int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(s, col));
    const int n = sqlite3_column_bytes(s, col);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
  }
  std::int64_t integer(int col) { return sqlite3_column_int64(s, col); }
};

// The collation the newer schema declares for its names: letter case aside (ASCII; the reader
// only needs it to exist).
int unicaseCompare(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  for (int k = 0; k < n1 && k < n2; ++k) {
    int x = a[k], y = b[k];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// What a note type gives: whether it is a cloze type, and the ords of the fields that make the
// word and the translation.
struct NoteType {
  bool cloze = false;
  std::size_t front = 0, back = 1;
  std::u32string frontName, backName;
};

// The field names a template refers to, in order: {{Name}}, {{filter:Name}}; section markers,
// comments and the special fields are passed over.
std::vector<std::string> templateFields(std::string_view t) {
  std::vector<std::string> out;
  for (std::size_t at = t.find("{{"); at != std::string_view::npos; at = t.find("{{", at + 2)) {
    const std::size_t end = t.find("}}", at + 2);
    if (end == std::string_view::npos) break;
    std::string_view ref = t.substr(at + 2, end - at - 2);
    while (!ref.empty() && ref.front() == ' ') ref.remove_prefix(1);
    while (!ref.empty() && ref.back() == ' ') ref.remove_suffix(1);
    if (ref.empty() || ref[0] == '#' || ref[0] == '^' || ref[0] == '/' || ref[0] == '!') continue;
    const std::size_t colon = ref.rfind(':');
    if (colon != std::string_view::npos) ref = ref.substr(colon + 1);
    static const char* const special[] = {"FrontSide", "Tags", "Deck", "Subdeck", "Card", "Type", "CardFlag", "CardID"};
    if (std::any_of(std::begin(special), std::end(special), [&](const char* s) { return ref == s; })) continue;
    out.emplace_back(ref);
  }
  return out;
}

// Chooses front and back from the first template and the fields' names by ord.
void chooseSides(NoteType& nt, const std::map<std::size_t, std::string>& fields, const std::string& qfmt,
                 const std::string& afmt) {
  const auto ordOf = [&](const std::string& name) -> std::optional<std::size_t> {
    for (const auto& [ord, n] : fields)
      if (n == name) return ord;
    return std::nullopt;
  };
  std::optional<std::size_t> front, back;
  for (const auto& f : templateFields(qfmt))
    if ((front = ordOf(f))) break;
  for (const auto& f : templateFields(afmt))
    if (auto o = ordOf(f); o && o != front) {
      back = o;
      break;
    }
  if (!front || !back) {
    front = 0;
    back = 1;
  }
  nt.front = *front;
  nt.back = *back;
  const auto nameOf = [&](std::size_t ord) {
    const auto it = fields.find(ord);
    return it == fields.end() ? std::u32string() : fromUtf8(it->second);
  };
  nt.frontName = nameOf(nt.front);
  nt.backName = nameOf(nt.back);
}

std::map<std::int64_t, NoteType> oldSchemaTypes(sqlite3* db, std::string& error) {
  std::map<std::int64_t, NoteType> out;
  Stmt st(db, "SELECT models FROM col LIMIT 1");
  if (!st.step()) {
    error = "holds a collection without note types";
    return out;
  }
  const auto models = nlohmann::json::parse(st.text(0), nullptr, false);
  if (!models.is_object()) {
    error = "holds a collection whose note types cannot be read";
    return out;
  }
  for (const auto& [id, m] : models.items()) {
    if (!m.is_object()) continue;
    NoteType nt;
    if (m.contains("type") && m["type"].is_number_integer()) nt.cloze = m["type"].get<std::int64_t>() == 1;
    std::map<std::size_t, std::string> fields;
    if (m.contains("flds") && m["flds"].is_array())
      for (const auto& f : m["flds"])
        if (f.is_object() && f.contains("name") && f["name"].is_string() && f.contains("ord") &&
            f["ord"].is_number_unsigned())
          fields[f["ord"].get<std::size_t>()] = f["name"].get<std::string>();
    std::string q, a;
    if (m.contains("tmpls") && m["tmpls"].is_array() && !m["tmpls"].empty()) {
      // The first template: the lowest ord.
      const nlohmann::json* first = nullptr;
      for (const auto& t : m["tmpls"])
        if (t.is_object() && (!first || (t.contains("ord") && t["ord"].is_number() && (*first).contains("ord") &&
                                         t["ord"].get<double>() < (*first)["ord"].get<double>())))
          first = &t;
      if (first && first->contains("qfmt") && (*first)["qfmt"].is_string()) q = (*first)["qfmt"].get<std::string>();
      if (first && first->contains("afmt") && (*first)["afmt"].is_string()) a = (*first)["afmt"].get<std::string>();
    }
    chooseSides(nt, fields, q, a);
    char* end = nullptr;
    out[std::strtoll(id.c_str(), &end, 10)] = nt;
  }
  return out;
}

std::map<std::int64_t, NoteType> newSchemaTypes(sqlite3* db, std::string& error) {
  std::map<std::int64_t, NoteType> out;
  {
    Stmt st(db, "SELECT id, config FROM notetypes");
    if (!st.ok()) {
      error = "holds a collection whose note types cannot be read";
      return out;
    }
    while (st.step()) {
      NoteType nt;
      const std::string config = st.text(1);
      const Message cfg = message(config);
      const auto kind = cfg.ints.find(1);
      nt.cloze = kind != cfg.ints.end() && kind->second == 1;
      out[st.integer(0)] = nt;
    }
  }
  std::map<std::int64_t, std::map<std::size_t, std::string>> fields;
  {
    Stmt st(db, "SELECT ntid, ord, name FROM fields");
    while (st.step()) fields[st.integer(0)][static_cast<std::size_t>(st.integer(1))] = st.text(2);
  }
  std::map<std::int64_t, std::pair<std::string, std::string>> firstTemplate;
  {
    Stmt st(db, "SELECT ntid, config FROM templates ORDER BY ntid, ord");
    while (st.step()) {
      const std::int64_t nt = st.integer(0);
      if (firstTemplate.count(nt)) continue;
      const std::string config = st.text(1);  // the message's views point into it
      const Message cfg = message(config);
      const auto q = cfg.bytes.find(1), a = cfg.bytes.find(2);
      firstTemplate[nt] = {q == cfg.bytes.end() ? "" : std::string(q->second),
                           a == cfg.bytes.end() ? "" : std::string(a->second)};
    }
  }
  for (auto& [id, nt] : out) chooseSides(nt, fields[id], firstTemplate[id].first, firstTemplate[id].second);
  return out;
}

// The queries' work allowed, in thousands of the database's steps (a collection of a hundred
// thousand notes takes a small part of it).
constexpr std::int64_t kMostWork = 200000;

bool hasTable(sqlite3* db, const char* name) {
  Stmt st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!st.ok()) return false;
  sqlite3_bind_text(st.s, 1, name, -1, SQLITE_STATIC);
  return st.step();
}

Words refused(std::string what) {
  Words w;
  w.error = std::move(what);
  return w;
}

Words fromCollection(std::string& data, std::size_t pairsWanted) {
  if (data.size() < 100 || data.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
    return refused("holds a collection that is no database");
  // A database left in write-ahead mode reads from memory once it says it is not.
  if (data[18] == 2) data[18] = 1;
  if (data[19] == 2) data[19] = 1;
  Db d;
  if (sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
    return refused("cannot be read (the database cannot be opened)");
  if (sqlite3_deserialize(d.db, "main", reinterpret_cast<unsigned char*>(data.data()),
                          static_cast<sqlite3_int64>(data.size()), static_cast<sqlite3_int64>(data.size()),
                          SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return refused("holds a collection that is no database");
  sqlite3_create_collation(d.db, "unicase", SQLITE_UTF8, nullptr, unicaseCompare);
  // Sorting and temporary results stay in memory.
  sqlite3_exec(d.db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  // The file is outside input: what its schema holds runs with no functions of side effects, no
  // value grows past what a field may hold, and the queries give up after a bounded amount of
  // work (a crafted database cannot make them run for long).
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_limit(d.db, SQLITE_LIMIT_LENGTH, 16 << 20);
  std::int64_t work = 0;
  sqlite3_progress_handler(
      d.db, 1000, [](void* p) { return ++*static_cast<std::int64_t*>(p) > kMostWork ? 1 : 0; }, &work);
  {
    Stmt check(d.db, "SELECT count(*) FROM sqlite_master");
    if (!check.step()) return refused("holds a collection that is no database");
    // A view would run the file's own query where a table is read.
    Stmt views(d.db, "SELECT 1 FROM sqlite_master WHERE type = 'view'");
    if (views.step()) return refused("holds a collection with views (refused)");
  }
  if (!hasTable(d.db, "notes")) return refused("holds a collection without a notes table");
  const bool newSchema = hasTable(d.db, "notetypes");
  std::string error;
  std::map<std::int64_t, NoteType> types = newSchema ? newSchemaTypes(d.db, error) : oldSchemaTypes(d.db, error);
  if (!error.empty()) return refused(error);

  Words w;
  {
    // Cloze notes are counted all, though reading stops once the loader has its pairs.
    Stmt count(d.db, "SELECT mid, count(*) FROM notes GROUP BY mid");
    while (count.step()) {
      const auto it = types.find(count.integer(0));
      if (it != types.end() && it->second.cloze) w.clozeSkipped += static_cast<int>(count.integer(1));
    }
  }
  std::u32string title1, title2;
  std::vector<std::u32string> pairs;
  pairs.reserve(2 * std::min(pairsWanted, kPairsWanted));
  Stmt st(d.db, "SELECT mid, flds FROM notes ORDER BY id");
  if (!st.ok()) return refused("holds a collection whose notes cannot be read");
  while (pairs.size() / 2 < pairsWanted && st.step()) {
    const auto it = types.find(st.integer(0));
    const NoteType nt = it == types.end() ? NoteType{} : it->second;
    if (nt.cloze) continue;
    const std::string flds = st.text(1);
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
      const std::size_t sep = flds.find('\x1f', at);
      fields.push_back(std::string_view(flds).substr(at, sep == std::string::npos ? std::string::npos : sep - at));
      if (sep == std::string::npos) break;
      at = sep + 1;
    }
    if (nt.front >= fields.size() || nt.back >= fields.size()) continue;
    std::u32string a = richToPlain(fromUtf8(fields[nt.front])), b = richToPlain(fromUtf8(fields[nt.back]));
    if (!hasWord(a) || !hasWord(b)) continue;
    if (title1.empty()) {
      title1 = nt.frontName;
      title2 = nt.backName;
    }
    pairs.push_back(std::move(a));
    pairs.push_back(std::move(b));
  }
  if (work > kMostWork) return refused("takes too long to read (a damaged or crafted collection)");
  if (!st.fine()) return refused("holds a damaged collection");
  if (!hasWord(title1)) title1 = U"Front";
  if (!hasWord(title2)) title2 = U"Back";
  pairs.insert(pairs.begin(), {title1, title2});
  w.lines = std::move(pairs);
  return w;
}

}  // namespace

Words readPackage(std::span<const std::uint8_t> bytes, std::size_t pairsWanted) {
  zip_error_t err;
  zip_error_init(&err);
  // The source does not own the bytes; the archive frees the source.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) return refused("cannot be read (out of memory)");
  Archive ar;
  ar.z = zip_open_from_source(src, ZIP_RDONLY, &err);
  const int code = zip_error_code_zip(&err);
  zip_error_fini(&err);
  if (!ar.z) {
    zip_source_free(src);
    return refused(code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? "is no zip archive (or a truncated one)"
                                                                 : "is a damaged zip archive");
  }
  const std::size_t limit = inflateLimit(bytes.size());
  std::string error;
  std::optional<std::string> collection;
  bool zstd = false;
  if (const auto meta = entry(ar.z, "meta", 4096, error)) {
    const auto version = varintField1(*meta).value_or(0);
    const char* name = version == 1 ? "collection.anki2" : version == 2 ? "collection.anki21"
                     : version == 3 ? "collection.anki21b" : nullptr;
    if (!name) return refused("was made by a newer program version (re-export it for older versions)");
    collection = entry(ar.z, name, limit, error);
    zstd = version == 3;
    if (!collection && error.empty()) error = std::string("has no ") + name + " (the collection its meta entry names)";
  } else if (error.empty()) {
    collection = entry(ar.z, "collection.anki21", limit, error);
    if (!collection && error.empty()) collection = entry(ar.z, "collection.anki2", limit, error);
    if (!collection && error.empty()) error = "holds no collection (no collection.anki2 or collection.anki21)";
  }
  if (zstd && collection) collection = unzstd(*collection, limit, error);
  if (!collection) return refused(error);
  Words w = fromCollection(*collection, pairsWanted);
  if (w.error.empty() && w.lines.size() < 4 && w.clozeSkipped > 0) {
    w.lines.clear();
    w.error = "holds only cloze notes (" + std::to_string(w.clozeSkipped) + "), which have no translation";
  }
  return w;
}

}  // namespace exam::readers
