// Other programs' vocabularies: which files go to which reader, the pairs each reader gives for
// every format and trap (card packages made here with SQLite, zstd and libzip, so that what they
// hold is in view), bad input refused with a message, the KVTML files Debian's packages install,
// and whole runs of the program on a card package.
#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "exam/exam.h"
#include "exam/readers/readers.h"
#include "harness.h"
#include "platform/dos/memorydisk.h"
#include "platform/exitstatus.h"
#include "platform/text/unicode.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;
namespace readers = exam::readers;
namespace fs = std::filesystem;
namespace key = pc::key;

// The span only points into the string, so the string must outlive every use of it. The tests
// below therefore keep the bytes in a named local before calling the readers.
std::span<const std::uint8_t> asBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The readers give UTF-32 lines; the tests compare them as UTF-8, so that expected words can be
// written plainly and a failure prints readable text.
std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) pc::appendUtf8(out, c);
  return out;
}

// ---- card packages made at test time ----

std::string varint(std::uint64_t v) {
  // Base 128, low seven bits first, with the top bit set on each byte but the last: 300 gives 0xAC
  // (44 with the top bit) and then 0x02. The loop tests at its end so that zero still gives its
  // one byte.
  std::string out;
  do {
    out += static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
    v >>= 7;
  } while (v);
  return out;
}
// A protobuf field of bytes.
std::string pbBytes(int field, const std::string& b) { return varint(static_cast<std::uint64_t>(field) << 3 | 2) + varint(b.size()) + b; }

// One note type, written by collection() in either schema. Its strings go into the JSON as they
// stand, so they must hold no double quote or backslash; in the newer schema a field name also
// goes straight into an SQL literal and must hold no single quote.
struct NoteTypeDef {
  std::int64_t id;
  std::string name;
  bool cloze;
  std::vector<std::string> fields;
  std::string qfmt, afmt;
};
// A note's mid is the id of its NoteTypeDef, and its fields stand in the order of that type's
// field names.
struct NoteDef {
  std::int64_t id, mid;
  std::vector<std::string> fields;
};

// SQLite passes lengths and no terminated strings, so only the common length is compared. When
// that part is equal the shorter text sorts first: "ab" against "ABC" gives 2 - 3 = -1.
int caseless(void*, int n1, const void* p1, int n2, const void* p2) {
  const int n = std::min(n1, n2);
  const int c = strncasecmp(static_cast<const char*>(p1), static_cast<const char*>(p2), static_cast<std::size_t>(n));
  return c ? c : n1 - n2;
}

// A failed ASSERT leaves only this function, and the caller goes on. The test is marked failed all
// the same, with SQLite's message and the statement that caused it.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << "\n" << sql;
}

// Doubles each single quote, so that the text can stand inside an SQL literal: l'eau becomes
// l''eau.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out;
}

// The database's bytes, as a collection file holds them; the database is closed.
std::string serialized(sqlite3* db) {
  // With flags 0 SQLite hands over a copy that the caller must give back with sqlite3_free, so the
  // bytes are copied into the string first. The caller's handle is closed here too and must not be
  // used afterwards.
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
  std::string out(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  sqlite3_close(db);
  return out;
}

// A collection as the card program's database file holds it: the older schema keeps the note
// types as JSON in col.models, the newer one in tables with protobuf configurations.
std::string collection(bool newSchema, const std::vector<NoteTypeDef>& types, const std::vector<NoteDef>& notes,
                       bool notesTable = true) {
  // Built in memory in this order: the collation, the col row with its JSON, the notes table, the
  // note type tables of the newer schema, and the notes last. Only the serialized bytes leave the
  // function.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // The newer tables name this collation, which SQLite does not have built in, so it must be
  // registered before they are created. It belongs to the connection: the serialized file carries
  // only its name, and whoever compares or sorts those columns needs a collation of their own.
  sqlite3_create_collation(db, "unicase", SQLITE_UTF8, nullptr, caseless);
  // Stays empty in the newer schema, where the col row holds no note types and the tables below
  // do.
  std::string models;
  if (!newSchema) {
    models = "{";
    for (const auto& t : types) {
      // More than the opening brace is there already, so this is not the first type and needs a
      // comma before it.
      if (models.size() > 1) models += ",";
      // Each type is keyed by its id, with type 1 for cloze and 0 otherwise; kBasic begins
      // "1001":{"name":"Basic","type":0,"flds":[{"name":"Front","ord":0}.
      models += "\"" + std::to_string(t.id) + "\":{\"name\":\"" + t.name + "\",\"type\":" + (t.cloze ? "1" : "0") +
                ",\"flds\":[";
      for (std::size_t k = 0; k < t.fields.size(); ++k)
        models += (k ? "," : "") + std::string("{\"name\":\"") + t.fields[k] + "\",\"ord\":" + std::to_string(k) + "}";
      models += "],\"tmpls\":[{\"name\":\"Card 1\",\"ord\":0,\"qfmt\":\"" + t.qfmt + "\",\"afmt\":\"" + t.afmt + "\"}]}";
    }
    models += "}";
  }
  exec(db, "CREATE TABLE col (id integer primary key, ver integer, models text)");
  // The JSON goes into an SQL literal, hence the escaping.
  exec(db, "INSERT INTO col VALUES (1, " + std::string(newSchema ? "18" : "11") + ", '" + escape(models) + "')");
  // Left out for the case of a database without notes. The list of notes must then be empty,
  // because the inserts at the end need this table.
  if (notesTable)
    exec(db, "CREATE TABLE notes (id integer primary key, guid text, mid integer, mod integer, usn integer, "
             "tags text, flds text, sfld integer, csum integer, flags integer, data text)");
  if (newSchema) {
    exec(db, "CREATE TABLE notetypes (id integer primary key, name text COLLATE unicase, mtime_secs integer, "
             "usn integer, config blob)");
    exec(db, "CREATE TABLE fields (ntid integer, ord integer, name text COLLATE unicase, config blob)");
    exec(db, "CREATE TABLE templates (ntid integer, ord integer, name text COLLATE unicase, mtime_secs integer, "
             "usn integer, config blob)");
    for (const auto& t : types) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO notetypes VALUES (?1, ?2, 0, 0, ?3)", -1, &st, nullptr);
      // Protobuf bytes: 08 01 is field 1 with the value 1, 10 00 is field 2 with the value 0. The
      // length is given because a string made from the bare literal would end at the zero byte and
      // lose the second value.
      const std::string cfg = t.cloze ? std::string("\x08\x01", 2) : std::string("\x10\x00", 2);
      sqlite3_bind_int64(st, 1, t.id);
      sqlite3_bind_text(st, 2, t.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(st, 3, cfg.data(), static_cast<int>(cfg.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_finalize(st);
      // The position in the list becomes ord, the number that ties a name to its place in a note's
      // joined fields. The config blob is left empty.
      for (std::size_t k = 0; k < t.fields.size(); ++k)
        exec(db, "INSERT INTO fields VALUES (" + std::to_string(t.id) + ", " + std::to_string(k) + ", '" + t.fields[k] +
                     "', x'')");
      sqlite3_prepare_v2(db, "INSERT INTO templates VALUES (?1, 0, 'Card 1', 0, 0, ?2)", -1, &st, nullptr);
      // Field 1 holds the front's template and field 2 the back's, each with its length before it.
      // For {{Front}} that is 0A (1 << 3 | 2), 09 for nine bytes, and then the text.
      const std::string tcfg = pbBytes(1, t.qfmt) + pbBytes(2, t.afmt);
      sqlite3_bind_int64(st, 1, t.id);
      sqlite3_bind_blob(st, 2, tcfg.data(), static_cast<int>(tcfg.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_finalize(st);
    }
  }
  for (const auto& n : notes) {
    std::string flds;
    // A note's fields share one column, parted by the byte 0x1F. An empty last field leaves a
    // separator at the end, so "lonely" with no back is stored as the word followed by 0x1F.
    for (std::size_t k = 0; k < n.fields.size(); ++k) flds += (k ? "\x1f" : "") + n.fields[k];
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?1, 'g', ?2, 0, 0, ' ', ?3, 0, 0, 0, '')", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, n.id);
    sqlite3_bind_int64(st, 2, n.mid);
    sqlite3_bind_text(st, 3, flds.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  return serialized(db);
}

// A database made by an SQL script of the test's own (for collections no real program writes).
std::string rawCollection(const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  exec(db, sql);
  return serialized(db);
}

// The least a reader needs to know of note types: type 1 with the fields Front and Back and no
// templates. A script put after it must supply notes itself, with mid 1 to belong to this type.
const char* const kBasicModels =
    "CREATE TABLE col (id integer primary key, ver integer, models text);"
    "INSERT INTO col VALUES (1, 11, '{\"1\":{\"name\":\"Basic\",\"type\":0,\"flds\":[{\"name\":\"Front\",\"ord\":0},"
    "{\"name\":\"Back\",\"ord\":1}],\"tmpls\":[]}}');";

// The buffer starts at the largest size the compressed data can need. ZSTD_compress has filled it
// by the time resize runs, and the size it returns cuts the string down to the frame.
std::string zstdFrame(const std::string& data) {
  std::string out(ZSTD_compressBound(data.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
  return out;
}

// A zip archive in memory from (name, content) entries, deflated.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The archive is written into a growing memory source and then read back from that same source,
  // so the source has to outlive the archive handle.
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
  // zip_close gives up the archive's reference to the source. This extra one keeps the source
  // alive for reading back, and zip_source_free drops it at the end.
  zip_source_keep(mem);
  zip_t* z = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
  for (const auto& [name, content] : entries) {
    // The last argument 0 leaves the content with the caller: libzip keeps only the pointer, and
    // the entries must stay alive until zip_close.
    zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
    zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
  }
  // The entries are compressed and written only here; before this call the memory source holds no
  // archive.
  zip_close(z);
  // Reopened for reading. Seeking to the end gives the size, and the position has to go back to
  // the start before the read.
  zip_source_open(mem);
  zip_source_seek(mem, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(mem);
  zip_source_seek(mem, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(size), '\0');
  zip_source_read(mem, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(mem);
  zip_source_free(mem);
  zip_error_fini(&err);
  return out;
}

// The back repeats the front through {{FrontSide}}. The expected pair is still Front with Back, so
// the repeated front must not be taken for the translation.
const NoteTypeDef kBasic{1001, "Basic", false, {"Front", "Back"}, "{{Front}}", "{{FrontSide}}<hr id=answer>{{Back}}"};
// The front shows the second field, the back the first (a template that reverses them).
const NoteTypeDef kReversed{1002, "French first", false, {"English", "French", "Notes"}, "{{#French}}{{text:French}}{{/French}}",
                             "{{FrontSide}}<hr>{{English}}<br>{{Notes}}"};
// Notes of this type give no pair; they are counted in clozeSkipped.
const NoteTypeDef kCloze{1003, "Cloze", true, {"Text", "Back Extra"}, "{{cloze:Text}}", "{{cloze:Text}}<br>{{Back Extra}}"};

// Listed out of id order on purpose. Note 2 is cloze and is only counted, note 5 has no back and
// gives nothing, and note 4 comes out French first because its template shows that field on the
// front. Three pairs are left, from notes 1, 3 and 4.
const std::vector<NoteDef> kNotes{
    {3, 1001, {"<b>dog</b>", "chien&nbsp;[sound:chien.mp3]"}},
    {1, 1001, {"house", "<div>maison</div>"}},
    {2, 1003, {"Ich {{c1::fahre}} nach Berlin.", ""}},
    {4, 1002, {"pupil, student", "&eacute;l&egrave;ve", "a note"}},
    {5, 1001, {"lonely", ""}},
};
// What kNotes give, in the order the notes were made (ids).
const std::vector<std::string> kNotePairs{"Front", "Back", "house", "maison", "dog", "chien", "élève", "pupil, student"};

// The dummy that newer packages hold beside the real collection for old readers.
std::string dummyCollection() {
  // Its one note has an empty back and so gives no pair. A reader that opened this collection
  // instead of the real one would miss the expected pairs, and the test would fail.
  return collection(false, {kBasic}, {{1, 1001, {"Please update to the latest Anki version, then import the .colpkg/.apkg file again.", ""}}});
}

// ---- the table ----

// A file's bytes, made when a test runs (packages take a moment to make).
struct Bytes {
  // Called by the running test, once for each use; a fixed text is copied out, a package is built
  // anew.
  std::function<std::string()> make;
  Bytes(std::string s) : make([s = std::move(s)] { return s; }) {}
  // Lets a row of the table hold a plain literal. Without it the literal would need two
  // conversions, to std::string and then to Bytes, and C++ makes only one of them by itself. The
  // text ends at the literal's first zero byte.
  Bytes(const char* s) : Bytes(std::string(s)) {}
  // Taken only by something callable without arguments whose result converts to a string, such as
  // the lambdas that build packages.
  template <typename F>
    requires std::is_invocable_r_v<std::string, F>
  Bytes(F f) : make(std::move(f)) {}
};

// One input and what must come of it. The lines start with the two column titles, and then each
// pair takes two more. A row of the vocabulary format leaves them empty, since its test ends with
// the detection.
struct Case {
  const char* what;
  std::string file;  // its name (the extension is a hint)
  Bytes bytes;
  // What detect must answer from the first bytes and the name; the test hands the same format on
  // to read.
  readers::Format format;
  std::vector<std::string> lines;  // UTF-8; empty with an error
  std::string error = {};          // a part of the message
  // How many cloze notes must be reported as passed over, checked for rows with an error too.
  int cloze = 0;
};
// GoogleTest finds this by the type of its argument and names a failing row by its description;
// without it the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }


// English is listed first though its id is 1, so it gives the first column, and the texts must be
// matched by id and not by their order in the entry. The third language is dropped, as are the
// entries with one side, with empty texts or switched off. That leaves two pairs, the second
// without its square brackets.
const std::string kKvtml2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">
<kvtml version="2.0">
  <information><title>Animals</title></information>
  <identifiers>
    <identifier id="1"><name>English</name><locale>en</locale></identifier>
    <identifier id="0"><name>Français</name><locale>fr</locale></identifier>
    <identifier id="2"><name>Deutsch</name><locale>de</locale></identifier>
  </identifiers>
  <entries>
    <entry id="0">
      <translation id="0"><text>chien</text><!-- a remark --></translation>
      <translation id="1"><text>dog</text><comment>not this</comment></translation>
      <translation id="2"><text>Hund</text></translation>
    </entry>
    <entry id="7"><translation id="1"><text>cat</text></translation></entry>
    <entry id="3"><translation id="1"><text/></translation><translation id="0"><text/></translation></entry>
    <entry id="4"><deactivated>true</deactivated>
      <translation id="1"><text>off</text></translation><translation id="0"><text>hors</text></translation></entry>
    <entry id="5">
      <translation id="1"><text>I [am] tired &amp; cold</text></translation>
      <translation id="0"><text>je [suis] fatigué</text></translation>
    </entry>
  </entries>
  <lessons><container><name>L1</name><entry id="0"/><entry id="0"/></container></lessons>
</kvtml>
)";

// The titles come from the l attributes, which only the first entry has. The second entry's extra
// t is ignored, and the last entry, with no t, gives no pair. &ouml; is not one of XML's own
// entities, and the DTD that would declare it is only named here.
const std::string kKvtml1 = R"(<?xml version="1.0"?>
<!DOCTYPE kvtml SYSTEM "kvoctrain.dtd">
<kvtml encoding="UTF-8" generator="kvoctrain" cols="2" lines="3" title="Words">
  <lesson><desc no="1">Lesson 1</desc></lesson>
  <e m="1"><o l="en">one</o><t l="de" g="1">eins</t></e>
  <e m="1"><o>beautiful</o><t>sch&ouml;n</t><t>third</t></e>
  <e><o>only</o></e>
</kvtml>
)";

// The rows are grouped by kind: delimited text, vocabulary files, KVTML, packages. Where a text
// file names no columns, the expected titles are Word and Translation.
std::vector<Case> cases() {
  std::vector<Case> t = {
      // Delimited text.
      {"TSV with a byte-order mark and CR LF", "words.txt", "\xEF\xBB\xBF" "dog\tchien\r\ncat\tchat\r\n",
       readers::Format::kDelimited, {"Word", "Translation", "dog", "chien", "cat", "chat"}},
      {"CSV: quotes, doubled quotes, a quoted line break, a field's commas kept", "w.csv",
       "house,maison\r\n\"say \"\"hi\"\"\",\"dire\r\nbonjour\"\r\npupil,\"élève, étudiant\"\r\n",
       readers::Format::kDelimited,
       {"Word", "Translation", "house", "maison", "say \"hi\"", "dire bonjour", "pupil", "élève, étudiant"}},
      {"semicolons whatever the extension, commas inside fields", "list",
       "pupil;élève, étudiant\nschool;école\ndog;chien, le chien\n", readers::Format::kDelimited,
       {"Word", "Translation", "pupil", "élève, étudiant", "school", "école", "dog", "chien, le chien"}},
      {"copied card set: a line without a Tab continues the translation", "set.txt",
       "to run\tcourir\nto go\taller\nse rendre\n\"quoted\" word\tmot\n", readers::Format::kDelimited,
       {"Word", "Translation", "to run", "courir", "to go", "aller se rendre", "quoted word", "mot"}},
      {"card notes with a header: columns by the header's numbers, HTML, cloze, comments", "notes.txt",
       "#separator:tab\n#html:true\n#guid column:1\n#notetype column:2\n#deck column:3\n#tags column:6\n"
       "g1\tBasic\tFrench\t<b>dog</b>\tchien<br>le chien\tanimal\n"
       "# a comment line between notes\n"
       "g2\tCloze\tFrench\t{{c1::chat}} noir\t\t\n"
       "g3\tBasic\tFrench\t\"#hashtag\"\tmot-dièse&nbsp;\t\n"
       "g4\tBasic\tFrench\tonly front\t\t\n",
       readers::Format::kDelimited, {"Word", "Translation", "dog", "chien le chien", "#hashtag", "mot-dièse"}, "", 1},
      {"card notes: a named separator, column names as titles, HTML off", "n.csv",
       "#separator:Semicolon\n#columns:English;French;Tags\n#html:false\n#tags column:3\n"
       "<b>bold</b>;gras;t1\nx & y;x et y;t2\n",
       readers::Format::kDelimited, {"English", "French", "<b>bold</b>", "gras", "x & y", "x et y"}},
      {"legacy card notes: no header, quote-wrapped fields, HTML, a tags column", "export.txt",
       "\"l'élève\"\tthe <i>pupil</i>\tschool french\n\"a \"\"b\"\"\"\tc&amp;d\t\n", readers::Format::kDelimited,
       {"Word", "Translation", "l'élève", "the pupil", "a \"b\"", "c&d"}},
      {"a TSV written on the PC (code page 437) with HTML entities", "pc.txt",
       "caf\x82 <b>x</b>\tcaf&eacute;\r\n\x82" "cole\t&#233;cole\r\n", readers::Format::kDelimited,
       {"Word", "Translation", "café x", "café", "école", "école"}},
      {"KWordQuiz's CSV: its title and author lines are no pairs", "quiz.csv",
       "Title:\tNumbers\nAutor:\tme\none\teins\ntwo\tzwei\n", readers::Format::kDelimited,
       {"Word", "Translation", "one", "eins", "two", "zwei"}},
      {"word = translation, one pair a line", "mine.txt", "dog = chien\n\n  cat=chat  \nsea = mer = ocean\n",
       readers::Format::kDelimited, {"Word", "Translation", "dog", "chien", "cat", "chat", "sea", "mer = ocean"}},
      {"a quote open to the end of the file", "w.csv", "a,b\n\"open,c\nd,e\n", readers::Format::kDelimited, {},
       "quote in line 2 that is never closed"},
      {"a 1 MB line", "w.tsv", "a\tb\n" + std::string(1 << 20, 'x') + "\tz\n", readers::Format::kDelimited, {},
       "line longer than 65536 characters (line 2)"},
      // Vocabulary files stay vocabulary files.
      {"a vocabulary file with a Tab in one word", "v.voc", "English\nFrench\ndog\nx y\tz\n",
       readers::Format::kVocabulary, {}},
      {"a vocabulary file whose words list alternatives", "v.voc", "English\nFrench\npupil, student\nélève\n",
       readers::Format::kVocabulary, {}},
      {"a vocabulary file with comments", "v", "* a, b; c\nEnglish\nFrench\nschool\nécole, collège\n",
       readers::Format::kVocabulary, {}},
      // KVTML.
      {"KVTML 2: by id, titles from names, missing sides, deactivated, brackets", "a.kvtml", kKvtml2,
       readers::Format::kKvtml,
       {"English", "Français", "dog", "chien", "I am tired & cold", "je suis fatigué"}},
      {"KVTML 2 whose identifiers have a locale and no name", "loc.kvtml",
       "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"><locale>ru</locale></identifier>"
       "<identifier id=\"1\"><locale>en</locale><name>English</name></identifier></identifiers><entries><entry id=\"0\">"
       "<translation id=\"0\"><text>кот</text></translation><translation id=\"1\"><text>cat</text></translation>"
       "</entry></entries></kvtml>",
       readers::Format::kKvtml, {"ru", "English", "кот", "cat"}},
      {"KVTML 1 with the old DTD's entities", "old.kvtml", kKvtml1, readers::Format::kKvtml,
       {"en", "de", "one", "eins", "beautiful", "schön"}},
      {"KVTML that says UTF-8 and is Latin-1", "sv.kvtml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kvtml version=\"2.0\"><identifiers>"
       "<identifier id=\"0\"><name>Svenska</name></identifier><identifier id=\"1\"><name>English</name></identifier>"
       "</identifiers><entries><entry id=\"0\"><translation id=\"0\"><text>\xE4lg</text></translation>"
       "<translation id=\"1\"><text>elk</text></translation></entry></entries></kvtml>",
       readers::Format::kKvtml, {"Svenska", "English", "älg", "elk"}},
      {"KVTML with one language", "one.kvtml",
       "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"><name>Polski</name></identifier></identifiers>"
       "<entries><entry id=\"0\"><translation id=\"0\"><text>kot</text></translation></entry></entries></kvtml>",
       readers::Format::kKvtml, {}, "holds only one language"},
      {"KVTML without translations", "none.kvtml",
       "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"/><identifier id=\"1\"/></identifiers>"
       "<entries><entry id=\"0\"><translation id=\"0\"><text>kot</text></translation></entry></entries></kvtml>",
       readers::Format::kKvtml, {}, "holds no translations"},
      {"KVTML 1 with one language", "o.kvtml", "<kvtml><e><o>a</o></e><e><o>b</o></e></kvtml>", readers::Format::kKvtml,
       {}, "holds only one language"},
      {"an entity expansion bomb", "bomb.kvtml",
       "<?xml version=\"1.0\"?><!DOCTYPE kvtml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
       "<kvtml version=\"2.0\"><entries><entry><translation id=\"0\"><text>&d;&d;&d;&d;</text></translation></entry></entries></kvtml>",
       readers::Format::kKvtml, {}, "declares XML entities"},
      {"an external entity", "ext.kvtml",
       "<?xml version=\"1.0\"?><!DOCTYPE kvtml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<kvtml version=\"2.0\"><entries><entry><translation id=\"0\"><text>&x;</text></translation></entry></entries></kvtml>",
       readers::Format::kKvtml, {}, "declares XML entities"},
      {"XML that is no KVTML, named .kvtml", "x.kvtml", "<html><body>kvtml</body></html>", readers::Format::kKvtml, {},
       "no KVTML document"},
      // Card packages.
      {"package: the old schema's only collection", "deck.apkg",
       [] { return zipOf({{"collection.anki2", collection(false, {kBasic, kReversed, kCloze}, kNotes)}, {"media", "{}"}}); },
       readers::Format::kPackage, kNotePairs, "", 1},
      {"package: .anki21 beside the dummy, no meta", "deck.apkg",
       [] { return zipOf({{"collection.anki2", dummyCollection()},
              {"collection.anki21", collection(false, {kBasic, kReversed, kCloze}, kNotes)}}); },
       readers::Format::kPackage, kNotePairs, "", 1},
      {"package: meta names .anki21b, zstd, the newer schema", "any.name",
       [] { return zipOf({{"collection.anki2", dummyCollection()}, {"meta", "\x08\x03"},
              {"collection.anki21b", zstdFrame(collection(true, {kBasic, kReversed, kCloze}, kNotes))},
              {"media", zstdFrame("")}, {"0", zstdFrame("not an image")}}); },
       readers::Format::kPackage, kNotePairs, "", 1},
      {"package: meta names .anki21 (support for older versions)", "c.colpkg",
       [] { return zipOf({{"meta", "\x08\x02"}, {"collection.anki2", dummyCollection()},
              {"collection.anki21", collection(false, {kBasic}, {{1, 1001, {"sun", "soleil"}}})}}); },
       readers::Format::kPackage, {"Front", "Back", "sun", "soleil"}},
      {"package: a note type whose fields the template does not show: the first two", "t.apkg",
       [] { return zipOf({{"collection.anki2",
               collection(false, {{5, "Plain", false, {"A", "B"}, "no fields", "none"}}, {{1, 5, {"un", "one"}}})}}); },
       readers::Format::kPackage, {"A", "B", "un", "one"}},
      {"package that is no zip", "deck.apkg", "English\nFrench\ndog\nchien\n", readers::Format::kPackage, {},
       "is no zip archive"},
      {"package with a collection that is no database", "deck.apkg", [] { return zipOf({{"collection.anki2", "hello"}}); },
       readers::Format::kPackage, {}, "collection that is no database"},
      {"package whose database has no notes", "deck.apkg",
       [] { return zipOf({{"collection.anki2", collection(false, {kBasic}, {}, false)}}); }, readers::Format::kPackage, {},
       "without a notes table"},
      {"package without a collection", "deck.apkg", [] { return zipOf({{"media", "{}"}}); }, readers::Format::kPackage, {},
       "holds no collection"},
      {"package whose meta names a version to come", "deck.apkg",
       [] { return zipOf({{"meta", "\x08\x09"}, {"collection.anki2", dummyCollection()}}); }, readers::Format::kPackage, {},
       "newer program version"},
      {"package of cloze notes only", "deck.apkg",
       [] { return zipOf({{"collection.anki2", collection(false, {kCloze}, {{1, 1003, {"{{c1::a}}", ""}}})}}); },
       readers::Format::kPackage, {}, "only cloze notes (1)", 1},
      {"package whose notes are a view running a query of its own", "deck.apkg",
       [] {
         // The recursive query counts upwards and has no end, so a reader that stepped through
         // this view would never finish. It has to be refused before any note is read.
         return zipOf({{"collection.anki2",
                        rawCollection(std::string(kBasicModels) +
                                      "CREATE VIEW notes AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                      "SELECT x AS id, 1 AS mid, 'a' || char(31) || 'b' AS flds FROM c;")}});
       },
       readers::Format::kPackage, {}, "views (refused)"},
      {"package whose field is made on reading and grows past any field: no pair (no memory spent)", "deck.apkg",
       [] {
         // The stored row holds only id and mid; reading flds makes twenty million characters from
         // it. The expected result is the two titles alone, with no pair and no error.
         return zipOf({{"collection.anki2",
                        rawCollection(std::string(kBasicModels) +
                                      "CREATE TABLE notes (id integer primary key, mid integer, flds text GENERATED "
                                      "ALWAYS AS (printf('%.*c', 20000000, 'x')) VIRTUAL);"
                                      "INSERT INTO notes (id, mid) VALUES (1, 1);")}});
       },
       readers::Format::kPackage, {"Front", "Back"}},
      {"a zip bomb: an entry inflating to 40 MiB", "bomb.apkg",
       [] { return zipOf({{"collection.anki2", std::string(40u << 20, '\0')}}); }, readers::Format::kPackage, {},
       "inflates past 16 MiB"},
  };
  t.push_back({"package cut short", "deck.apkg",
               [] {
                 const std::string whole = zipOf({{"collection.anki2", collection(false, {kBasic}, kNotes)}});
                 // A zip keeps its directory at the end, so half of the file has lost it. The
                 // start is intact, and the file must still be detected as a package.
                 return whole.substr(0, whole.size() / 2);
               },
               readers::Format::kPackage, {}, "is no zip archive (or a truncated one)"});
  return t;
}

// An empty fixture that only makes Case the parameter of the suite.
class Readers : public ::testing::TestWithParam<Case> {};

TEST_P(Readers, FormatAndPairs) {
  const Case& c = GetParam();
  // Kept in a local because the span made from it does not own the bytes; a temporary would be
  // gone before detect ran.
  const std::string made = c.bytes.make();
  const auto bytes = asBytes(made);
  // Detection sees only the first kDetectBytes, as a caller with a large file would pass them. The
  // min is needed because first() must not be asked for more than the span holds. A wrong format
  // ends the test here, since the pairs would mean nothing.
  ASSERT_EQ(readers::detect(bytes.first(std::min(bytes.size(), readers::kDetectBytes)), c.file), c.format);
  // For these files the detection is the whole test: they must not be taken for delimited text
  // because of a Tab or a comma, and no reader is run on them.
  if (c.format == readers::Format::kVocabulary) return;
  const readers::Words w = readers::read(c.format, bytes, c.file);
  std::vector<std::string> lines;
  for (const auto& l : w.lines) lines.push_back(utf8(l));
  EXPECT_EQ(lines, c.lines);
  // A good row must give no message at all. For a bad one a part of the message is enough, so its
  // wording around that part may change.
  if (c.error.empty())
    EXPECT_EQ(w.error, "");
  else
    EXPECT_NE(w.error.find(c.error), std::string::npos) << w.error;
  EXPECT_EQ(w.clozeSkipped, c.cloze);
}

// The tests are numbered in the order of the rows, so a row put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Table, Readers, ::testing::ValuesIn(cases()));

// Reading stops once the loader has all it keeps (1000 pairs and one more), as a vocabulary
// file's does: a long line after that is never met; cloze notes are counted all the same.
TEST(Readers, StopOnceTheLoaderHasItsPairs) {
  // The CSV puts a comma inside each quoted translation, so it has to go through the quote
  // handling, while the TSV takes the plain path. Both hold 5000 pairs, far more than are wanted.
  std::string csv, tsv;
  for (int i = 1; i <= 5000; ++i) {
    csv += "w" + std::to_string(i) + ",\"t" + std::to_string(i) + ", u\"\r\n";
    tsv += "w" + std::to_string(i) + "\tt" + std::to_string(i) + "\n";
  }
  // This line is over the length limit that the table above shows being refused. An empty error
  // therefore proves that the reader stopped before it.
  tsv += std::string(1 << 20, 'x') + "\n";
  for (const auto& [name, text] : {std::pair{"rows.csv", csv}, std::pair{"rows.tsv", tsv}}) {
    const auto w = readers::readDelimited(asBytes(text), name);
    ASSERT_EQ(w.error, "") << name;
    ASSERT_GE(w.lines.size(), 2 + 2 * readers::kPairsWanted) << name;
    // The delimited reader may go one pair past the number wanted, but no further.
    EXPECT_LE(w.lines.size(), 2 + 2 * (readers::kPairsWanted + 1)) << name;
    // Indexes 0 and 1 are the titles, so pair n stands at 2n and 2n + 1; index 2002 is the first
    // word of pair 1001.
    EXPECT_EQ(utf8(w.lines[2 * 1001]), "w1001") << name;
  }
  std::vector<NoteDef> notes;
  // Every third note is cloze, 600 of 1800, and the other 1200 give pairs. With 1001 pairs wanted
  // the last one is note 1501, which leaves 100 cloze notes behind it that must still be counted.
  // They hold no cloze marks, so it is the note's type that decides.
  for (int i = 1; i <= 1800; ++i) notes.push_back({i, i % 3 ? 1001 : 1003, {"w" + std::to_string(i), "t"}});
  const std::string deck = zipOf({{"collection.anki2", collection(false, {kBasic, kCloze}, notes)}});
  const auto w = readers::readPackage(asBytes(deck));
  ASSERT_EQ(w.error, "");
  // Exactly the number wanted, where the delimited reader above is allowed one pair more.
  EXPECT_EQ(w.lines.size(), 2 + 2 * readers::kPairsWanted);
  EXPECT_EQ(w.clozeSkipped, 600);
}

// Rich text: the card program's presentation rule.
TEST(RichText, AsACardShowsIt) {
  // Line breaks and blocks become single spaces, and styles, scripts and remarks go with all they
  // hold. What is no markup stays as written: an unknown entity, a lone ampersand, and a <
  // followed by a space. Spaces at the ends are trimmed, the no-break space included.
  const std::pair<std::u32string, std::u32string> table[] = {
      {U"<b>bold</b> and <i>it</i>", U"bold and it"},
      {U"one<br>two<br/>three<div>four</div>", U"one two three four"},
      {U"a&nbsp;b&amp;c &lt;d&gt; &#233;&#xE9; &eacute; &bogus; & alone", U"a b&c <d> éé é &bogus; & alone"},
      {U"word[sound:w.mp3] [[type:Back]]x", U"word x"},
      {U"<style>.c{}</style><script>x()</script><!-- note -->kept", U"kept"},
      {U"a < b and c > d", U"a < b and c > d"},
      {U"\u00A0 padded \n", U"padded"},
  };
  for (const auto& [in, out] : table) EXPECT_EQ(utf8(readers::richToPlain(in)), utf8(out)) << utf8(in);
}

// ---- real files of real tools ----

TEST(RealFiles, KvtmlOfDebiansPackages) {
  std::vector<fs::path> files;
  for (const char* dir : {"/usr/share/kwordquiz/examples", "/usr/share/apps/kvtml"}) {
    // With an error code the file system calls report a missing folder instead of throwing, so a
    // package that is not installed is simply passed by.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      if (e.path().extension() == ".kvtml") files.push_back(e.path());
  }
  if (files.empty()) GTEST_SKIP() << "kwordquiz and kdeedu-kvtml-data are not installed (tools/install-deps)";
  int read = 0, refused = 0;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto span = asBytes(bytes);
    ASSERT_EQ(readers::detect(span.first(std::min(span.size(), readers::kDetectBytes)), f.string()), readers::Format::kKvtml) << f;
    const readers::Words w = readers::readKvtml(span);
    if (!w.error.empty()) {
      // A refusal is no failure as long as the reason is one of the two below; any other message
      // means that a real file was misread.
      ++refused;
      // Only the refusals of a file with one language or none.
      EXPECT_TRUE(w.error == "holds only one language" || w.error == "holds no translations") << f << ": " << w.error;
      continue;
    }
    ++read;
    // Two titles and at least one pair; a file without pairs has to come back with an error
    // instead.
    ASSERT_GE(w.lines.size(), 4u) << f;
    ASSERT_EQ(w.lines.size() % 2, 0u) << f;
    for (const auto& l : w.lines) {
      // Checked for the titles as well as the words: none may be blank, hold the replacement
      // character of a failed decoding, or keep a piece of markup.
      EXPECT_TRUE(readers::hasWord(l)) << f;
      EXPECT_EQ(l.find(U'\uFFFD'), std::u32string::npos) << f << ": a broken letter in " << utf8(l);
      EXPECT_EQ(l.find(U'<'), std::u32string::npos) << f << ": markup in " << utf8(l);
    }
  }
  // KWordQuiz's four examples read; KDE's collection is mostly one-language word lists, refused.
  EXPECT_GE(read, 4);
  // Puts the counts into the test report, where a shift between read and refused files shows even
  // while the test passes.
  RecordProperty("read", read);
  RecordProperty("refused", refused);
  const auto readFile = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readers::readKvtml(asBytes(bytes));
  };
  const auto firstLines = [](const readers::Words& w, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < n && k < w.lines.size(); ++k) out.push_back(utf8(w.lines[k]));
    return out;
  };
  const fs::path examples = "/usr/share/kwordquiz/examples";
  // The files above may all have come from the other folder, so the examples are looked for again
  // before they are opened.
  if (fs::exists(examples / "example.kvtml")) {
    const auto w = readFile(examples / "example.kvtml");
    EXPECT_EQ(firstLines(w, 6), (std::vector<std::string>{"English", "German", "one", "ein", "two", "zwei"}));
    const auto blanks = readFile(examples / "fill_in_the_blank.kvtml");
    // Index 3 is the translation of the first pair, after the two titles and the word.
    EXPECT_EQ(firstLines(blanks, 4)[3], "der Rechtsanwalt liest die Zeitung");
  }
  // Says UTF-8, is Latin-1: read (and then refused for its one language, not for its letters).
  if (fs::exists("/usr/share/apps/kvtml/sv/animals.kvtml")) {
    EXPECT_EQ(readFile("/usr/share/apps/kvtml/sv/animals.kvtml").error, "holds only one language");
  }
}

// The files whose pairs the page must give as well (tests/fixtures/reader_pairs.json, which the
// page's test reads too: web_reach_e2e.py, case foreign): each file's format and its lines, or
// what is wrong with it. Files of Debian's packages are left out where they are not installed.
TEST(RealFiles, PairsThePageGivesToo) {
  std::ifstream in(std::string(LG_SOURCE_DIR) + "/tests/fixtures/reader_pairs.json");
  // With exceptions off, a missing or broken table gives a value that is no array, and the next
  // line fails the test with that. An empty table fails too, so the loop cannot pass by checking
  // nothing.
  const auto table = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(table.is_array() && !table.empty());
  const std::map<std::string, readers::Format> formats{
      {"delimited", readers::Format::kDelimited}, {"kvtml", readers::Format::kKvtml}, {"package", readers::Format::kPackage}};
  int checked = 0;
  for (const auto& c : table) {
    const std::string file = c.at("file").get<std::string>();
    // Absolute names are files of installed packages and are used as they are; the others are
    // taken from the source folder.
    const fs::path path = file.starts_with("/") ? fs::path(file) : fs::path(LG_SOURCE_DIR) / file;
    if (!fs::exists(path)) {
      ASSERT_TRUE(file.starts_with("/usr/share/")) << file;  // the repository's own must be there
      continue;
    }
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto span = asBytes(bytes);
    const std::string name = path.filename().string();
    // at() throws for a format name outside the map, which fails the test instead of skipping the
    // entry.
    const readers::Format format = formats.at(c.at("format").get<std::string>());
    ASSERT_EQ(readers::detect(span.first(std::min(span.size(), readers::kDetectBytes)), name), format) << file;
    const readers::Words w = readers::read(format, span, name);
    std::vector<std::string> lines;
    for (const auto& l : w.lines) lines.push_back(utf8(l));
    // An entry of the table leaves out what does not apply: lines when the file is refused, error
    // and cloze when there are none. Unlike in the table of cases, the message must match as a
    // whole, because the page gives it too.
    EXPECT_EQ(lines, c.value("lines", std::vector<std::string>{})) << file;
    EXPECT_EQ(w.error, c.value("error", std::string())) << file;
    EXPECT_EQ(w.clozeSkipped, c.value("cloze", 0)) << file;
    ++checked;
  }
  RecordProperty("checked", checked);
}

// A package made by a package writer of the npm registry (tests/fixtures/npm-deck/README.md).
TEST(RealFiles, PackageOfAPackageWriter) {
  std::ifstream in(std::string(LG_SOURCE_DIR) + "/tests/fixtures/npm-deck.apkg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing fixture reads as an empty string, so it is caught here and not as a detection
  // failure further on.
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(readers::detect(asBytes(bytes), "npm-deck.apkg"), readers::Format::kPackage);
  const readers::Words w = readers::readPackage(asBytes(bytes));
  ASSERT_EQ(w.error, "");
  std::vector<std::string> lines;
  for (const auto& l : w.lines) lines.push_back(utf8(l));
  EXPECT_EQ(lines, (std::vector<std::string>{"Front", "Back", "dog", "chien", "house", "maison demeure", "pupil",
                                             "élève, étudiant", "to be", "être"}));
}

// ---- the whole program on a card package ----

constexpr const char* kHome = "/home/user";

// A machine whose disk holds just the one file under kHome, with a copy of the text screen taken
// at every wait for a key. The helpers read that copy, so a check sees the screen as the program
// left it when it last asked for input.
struct PackageRun : Sim {
  // 80 columns by 25 rows, with two bytes a cell: the character and then its colours.
  std::array<std::uint8_t, 4000> snap{};
  explicit PackageRun(const std::string& name, const std::string& bytes) {
    auto disk = std::make_shared<pc::MemoryDisk>(kHome);
    disk->addFile(name, bytes);
    m.setDisk(disk);
    // The hook holds this object's address, so a PackageRun must stay where it was made and not be
    // copied or moved.
    host.onKeyWait = [this](pc::Machine& mm) { std::memcpy(snap.data(), mm.segment(pc::kSegColour), snap.size()); };
  }
  // A row of the screen at the last wait for a key, columns x1..x2, trailing blanks dropped.
  std::string shot(int x1, int x2, int y) const {
    std::string s;
    // Columns and rows count from 1, and the character is the first byte of its cell: column 2 of
    // row 6 is at (5 * 80 + 1) * 2 = 802.
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(snap[((y - 1) * 80 + x - 1) * 2]);
    // The screen holds code page 437, and the tests compare with UTF-8 words such as élève.
    s = pc::CodePage::cp437().toUtf8(s, true);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The word list has two halves side by side, and row 1 of each is screen row 6. The titles stand
  // above them in screen row 4, and the message rows read by w5 begin at screen row 22.
  std::string w3(int row) const { return shot(2, 38, 5 + row); }
  std::string w4(int row) const { return shot(41, 77, 5 + row); }
  std::string titles() const { return shot(2, 38, 4) + "|" + shot(41, 77, 4); }
  std::string w5(int row) const { return shot(2, 58, 21 + row); }
};

// The layout with the most steps to it: the dummy, a meta entry naming the compressed collection,
// and the newer schema inside. It gives the three pairs of kNotePairs and one cloze note passed
// over.
std::string deck() {
  return zipOf({{"collection.anki2", dummyCollection()}, {"meta", "\x08\x03"},
                {"collection.anki21b", zstdFrame(collection(true, {kBasic, kReversed, kCloze}, kNotes))}});
}

TEST(PackageRuns, DrilledFirstWordRight) {
  PackageRun s("deck.apkg", deck());
  // Keys and checks are queued before the run and taken in this order, so the check sees the
  // screen after the first answer and before Ctrl-C.
  s.host.type("maison").enter();
  s.host.check([&](pc::Machine&) {
    EXPECT_EQ(s.titles(), "Front|Back");
    EXPECT_EQ(s.w3(1), "house");
    EXPECT_EQ(s.w4(1), "maison");
    EXPECT_EQ(s.w3(2), "dog");
    EXPECT_EQ(s.shot(61, 77, 22), "Total words:    3");
    // One right answer out of three words, counted against the total and not against the words
    // asked so far.
    EXPECT_EQ(s.shot(61, 77, 23), "Right:     33.3 %");
  });
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run(exam::runLexidril, {"deck.apkg"}, Exit{0});
  // Looked for once the run is over, in the console's text and not on the drill's screen.
  EXPECT_NE(s.console().find("1 cloze note of the file passed over"), std::string::npos) << s.console();
}

TEST(PackageRuns, ListedSwappedAndSorted) {
  PackageRun s("deck.apkg", deck());
  // The order shows which step comes first. Sorted by the old front (dog, élève, house) and then
  // exchanged, the list would read chien, pupil, maison; sorted after the exchange it reads chien,
  // maison, pupil.
  s.host.check([&](pc::Machine&) {
    EXPECT_EQ(s.titles(), "Back|Front");
    // Sorted by the word shown, after the exchange.
    EXPECT_EQ(s.w3(1), "chien");
    EXPECT_EQ(s.w4(1), "dog");
    EXPECT_EQ(s.w3(2), "maison");
    EXPECT_EQ(s.w4(2), "house");
    EXPECT_EQ(s.w3(3), "pupil, student");
    EXPECT_EQ(s.w4(3), "élève");
    EXPECT_EQ(s.w5(1), "Finished, Press TAB to exit the program");
  });
  s.host.press(key::kTab);
  s.run(exam::runLexidril, {"deck.apkg", "/d", "/s", "/a"}, Exit{0});
}

TEST(PackageRuns, AFieldsCommasAreAlternatives) {
  // Sorted: dog, élève (é as e), house; either of "pupil, student" is right for élève.
  PackageRun s("deck.apkg", deck());
  // The second answer gives only the later of the two alternatives in "pupil, student", which must
  // count as fully right.
  s.host.type("chien").enter().type("student").enter();
  s.host.check([&](pc::Machine&) {
    EXPECT_EQ(s.w3(2), "élève");
    // Two of the three words are right, and the one not yet asked counts neither as right nor as
    // wrong.
    EXPECT_EQ(s.shot(61, 77, 23), "Right:     66.7 %");
    EXPECT_EQ(s.shot(61, 77, 24), "Wrong:      0.0 %");
  });
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run(exam::runLexidril, {"deck.apkg", "/a"}, Exit{0});
}

TEST(PackageRuns, BadFilesStopWithTheirNameAndWhatIsWrong) {
  // One bad file for each reader: a package that has little more than the zip signature, a quote
  // that is never closed, and a KVTML file without entries.
  const std::pair<std::string, std::string> table[] = {
      {"deck.apkg", "PK\x03\x04 cut"},
      {"w.csv", "a,b\n\"never closed\n"},
      {"x.kvtml", "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"/></identifiers></kvtml>"},
  };
  for (const auto& [name, bytes] : table) {
    PackageRun s(name, bytes);
    // No keys are queued, so the program has to stop by itself with the data error status before
    // it asks for any input.
    s.run(exam::runLexidril, {name}, Exit{pc::kExitDataError});
    // The message must name the file with its full folder, although the command line gave only the
    // name. The space after it keeps a longer name from matching.
    EXPECT_NE(s.console().find("File " + std::string(kHome) + "/" + name + " "), std::string::npos) << s.console();
  }
}

}  // namespace
