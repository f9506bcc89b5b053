// Delimited text: Tab-, comma- and semicolon-separated files as spreadsheets write them (quotes
// as RFC 4180 has them), the card program's plain-text notes with their "#key:value" header,
// copied card sets (Tab between word and translation, a line without one continuing the
// translation), and the hand-written "word = translation" list. Also what tells them apart from
// a vocabulary file.
#include <algorithm>
#include <deque>
#include <optional>

#include "exam/readers/readers.h"
#include "platform/text/codepage.h"
#include "platform/text/textdecode.h"

namespace exam::readers {

namespace {

// Characters of a line that a delimited file may hold; a longer line refuses the file.
constexpr std::size_t kMaxLine = 65536;
// Content lines looked at to tell the shape of a file.
constexpr std::size_t kShapeLines = 200;

enum class Kind { kNone, kHeader, kTab, kSeparated, kEquals };

struct Shape {
  Kind kind = Kind::kNone;
  char32_t sep = U'\t';
  bool html = false, htmlKnown = false;
  // 1-based columns of the header ("#guid column:" ...), 0 when not given.
  int guidColumn = 0, notetypeColumn = 0, deckColumn = 0, tagsColumn = 0;
  std::vector<std::u32string> columnNames;  // "#columns:", split with the separator
};

std::string lowerAscii(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) out += c < 128 ? static_cast<char>(c >= U'A' && c <= U'Z' ? c + 32 : c) : '?';
  return out;
}

std::u32string trim(std::u32string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == U' ' || s[a] == U'\t')) ++a;
  while (b > a && (s[b - 1] == U' ' || s[b - 1] == U'\t')) --b;
  return std::u32string(s.substr(a, b - a));
}

bool blankLine(std::u32string_view line) { return !hasWord(line); }

// The first character that is no blank; 0 for a blank line.
char32_t firstChar(std::u32string_view line) {
  for (char32_t c : line)
    if (c > U' ') return c;
  return 0;
}

// A separator named in the header: a name, or the character itself.
std::optional<char32_t> separatorNamed(std::u32string_view value) {
  if (value.size() == 1) return value[0];
  const std::u32string t = trim(value);
  if (t.size() == 1) return t[0];
  const std::string n = lowerAscii(t);
  if (n == "tab") return U'\t';
  if (n == "comma") return U',';
  if (n == "semicolon") return U';';
  if (n == "space") return U' ';
  if (n == "pipe") return U'|';
  if (n == "colon") return U':';
  return std::nullopt;
}

// The number of fields of a line split at sep, quotes respected within the line.
std::size_t fieldsOnLine(std::u32string_view line, char32_t sep) {
  std::size_t n = 1;
  bool quoted = false, atStart = true;
  for (char32_t c : line) {
    if (atStart && c == U'"') {
      quoted = true;
      atStart = false;
      continue;
    }
    atStart = false;
    if (quoted) {
      if (c == U'"') quoted = false;  // a doubled quote reopens at once: counts alike
      continue;
    }
    if (c == sep) {
      ++n;
      atStart = true;
    }
  }
  return n;
}

// Parses the header block: the lines at the top that begin with "#". Returns false when there
// is no header of the card program's (no line of a known key).
bool parseHeader(const std::vector<std::u32string>& lines, Shape& shape) {
  bool any = false, sepGiven = false;
  for (const auto& line : lines) {
    if (line.empty() || line[0] != U'#') break;
    const std::size_t colon = line.find(U':');
    if (colon == std::u32string::npos) continue;
    const std::string key = lowerAscii(trim(std::u32string_view(line).substr(1, colon - 1)));
    const std::u32string_view value = std::u32string_view(line).substr(colon + 1);
    const std::string v = lowerAscii(trim(value));
    auto column = [&](int& into) {
      int n = 0;
      for (char c : v) {
        if (c < '0' || c > '9' || n > 10000) return;
        n = n * 10 + (c - '0');
      }
      into = n;
    };
    if (key == "separator") {
      if (const auto s = separatorNamed(value)) {
        shape.sep = *s;
        sepGiven = true;
      }
    } else if (key == "html") {
      if (v == "true" || v == "false") {
        shape.html = v == "true";
        shape.htmlKnown = true;
      }
    } else if (key == "columns") {
      shape.columnNames.clear();
      std::u32string cur;
      for (char32_t c : value) {
        if (c == shape.sep) {
          shape.columnNames.push_back(trim(cur));
          cur.clear();
        } else {
          cur += c;
        }
      }
      shape.columnNames.push_back(trim(cur));
    } else if (key == "guid column") {
      column(shape.guidColumn);
    } else if (key == "notetype column") {
      column(shape.notetypeColumn);
    } else if (key == "deck column") {
      column(shape.deckColumn);
    } else if (key == "tags column") {
      column(shape.tagsColumn);
    } else if (key != "tags" && key != "notetype" && key != "deck" && key != "match scope" && key != "if matches") {
      continue;
    }
    any = true;
  }
  if (any && !sepGiven) {
    // Without a separator the first of these met after the header is it.
    const char32_t order[] = {U'\t', U'|', U';', U':', U',', U' '};
    std::size_t best = std::u32string::npos;
    for (char32_t s : order) {
      for (const auto& line : lines) {
        if (!line.empty() && line[0] == U'#') continue;
        if (line.find(s) != std::u32string::npos) {
          best = 0;
          shape.sep = s;
          break;
        }
      }
      if (best == 0) break;
    }
  }
  return any;
}

// The shape of a file from the lines of its first bytes (`complete`: all of the file's lines).
Shape shapeOf(const std::vector<std::u32string>& lines, std::string_view name, bool complete) {
  Shape shape;
  if (parseHeader(lines, shape)) {
    shape.kind = Kind::kHeader;
    return shape;
  }
  std::vector<std::u32string_view> content;  // neither blank nor a comment
  for (std::size_t k = 0; k < lines.size() && content.size() < kShapeLines; ++k) {
    if (!complete && k + 1 == lines.size()) break;  // may be cut
    const char32_t c = firstChar(lines[k]);
    if (c == 0 || c == U'#' || c == U'*') continue;
    content.push_back(lines[k]);
  }
  if (content.empty()) return shape;
  const std::string ext = extensionOf(name);
  const auto has = [](std::u32string_view l, char32_t c) { return l.find(c) != std::u32string_view::npos; };
  // Tab-separated: a Tab on the first line and on most of them (a line without one may continue
  // a translation).
  const auto tabbed = std::count_if(content.begin(), content.end(), [&](auto l) { return has(l, U'\t'); });
  if (has(content[0], U'\t') && static_cast<std::size_t>(tabbed) * 2 >= content.size() &&
      (content.size() > 1 || ext == "tsv" || ext == "csv" || ext == "txt")) {
    shape.kind = Kind::kTab;
    return shape;
  }
  // One pair a line, "word = translation".
  if (tabbed == 0 && std::all_of(content.begin(), content.end(), [&](auto l) { return has(l, U'='); })) {
    shape.kind = Kind::kEquals;
    return shape;
  }
  // Comma or semicolon: every line has the same number of fields, at least two (a spreadsheet's
  // rows); with the extension .csv or .tsv the first line having two is enough.
  const bool hinted = ext == "csv" || ext == "tsv";
  for (char32_t sep : {U';', U','}) {
    const std::size_t first = fieldsOnLine(content[0], sep);
    if (first < 2) continue;
    const bool same = std::all_of(content.begin(), content.end(), [&](auto l) { return fieldsOnLine(l, sep) == first; });
    if ((same && content.size() >= 3) || hinted) {
      if (!same && sep == U';' && fieldsOnLine(content[0], U',') >= 2) {
        // Both fit the first line only: the one whose count holds on more lines.
        const auto fits = [&](char32_t s) {
          const std::size_t f = fieldsOnLine(content[0], s);
          return std::count_if(content.begin(), content.end(), [&](auto l) { return fieldsOnLine(l, s) == f; });
        };
        if (fits(U',') > fits(U';')) continue;
      }
      shape.kind = Kind::kSeparated;
      shape.sep = sep;
      return shape;
    }
  }
  return shape;
}

// The lines of a text as characters, decoded as far as they are asked for (a reader that has
// its pairs stops there, as the vocabulary file's reading does). Lines stay where they are as
// more are decoded. A line longer than kMaxLine is noted.
class LineSource {
 public:
  explicit LineSource(std::span<const std::uint8_t> bytes) : bytes_(bytes), dec_(options()) {}

  // Whether line i (from 0) exists, decoding up to it.
  bool has(std::size_t i) {
    while (lines_.size() <= i && more()) {
    }
    return i < lines_.size();
  }
  const std::u32string& operator[](std::size_t i) const { return lines_[i]; }
  // The first line longer than kMaxLine among those decoded (1-based), 0 if none.
  std::size_t longLine() const { return longLine_; }
  // The text is in the PC's code page (decided once a line is out).
  bool codes() const { return dec_.encoding() == pc::TextEncoding::kSingleByte; }
  // All lines are decoded.
  bool complete() const { return finished_; }

 private:
  static pc::TextDecodeOptions options() {
    pc::TextDecodeOptions opt;
    opt.maxLine = kMaxLine + 1;
    opt.unicodeLines = true;
    return opt;
  }
  bool more() {
    if (finished_) return false;
    constexpr std::size_t kStep = 16 * 1024;
    if (at_ < bytes_.size() && !dec_.done()) {
      const std::size_t n = std::min(kStep, bytes_.size() - at_);
      dec_.feed(bytes_.subspan(at_, n));
      at_ += n;
    } else {
      dec_.finish();
      finished_ = true;
    }
    while (auto l = dec_.takeUnicodeLine()) {
      if (l->size() > kMaxLine && !longLine_) longLine_ = lines_.size() + 1;
      // A text of the PC's code page: its characters (an entity's character and the text's own
      // then meet in one set). Codes below 128 are the same characters.
      if (codes())
        for (char32_t& c : *l)
          if (c >= 128 && c < 256) c = pc::CodePage::cp437().toUnicode(static_cast<std::uint8_t>(c));
      lines_.push_back(std::move(*l));
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  pc::TextDecoder dec_;
  std::deque<std::u32string> lines_;
  std::size_t longLine_ = 0;
  bool finished_ = false;
};

// The first lines of a text, up to `most` (the shape needs no more).
std::vector<std::u32string> firstLines(LineSource& src, std::size_t most) {
  std::vector<std::u32string> out;
  for (std::size_t k = 0; k < most && src.has(k); ++k) out.push_back(src[k]);
  return out;
}

struct Record {
  std::vector<std::u32string> fields;
  bool quoted = false;  // its first field was in quotes
  std::size_t line = 0;
};

// Splits the text into records: fields at sep, records at line ends, quoted fields ("" for a
// quote) across line ends, unquoted lines beginning with "#" and blank lines passed over. With
// `strict`, a quote never closed refuses the file; otherwise quotes close on their own line (the
// writers of such files put no line break in a field) and a field whose quote does not is plain
// text.
// Each record goes to `take`, which returns false when it wants no more.
template <typename Take>
bool records(LineSource& lines, char32_t sep, bool strict, Take take, std::string& error) {
  std::size_t li = 0;
  while (lines.has(li)) {
    const std::u32string& first = lines[li];
    if (first.empty() || first[0] == U'#' || (sep != U' ' && sep != U'\t' && blankLine(first))) {
      ++li;
      continue;
    }
    Record rec;
    rec.line = li + 1;
    std::size_t pos = 0;
    for (;;) {  // one field
      std::u32string field;
      const std::u32string* line = &lines[li];
      bool quotedField = false;
      if (pos < line->size() && (*line)[pos] == U'"') {
        // Find the closing quote, across line ends.
        std::size_t qi = li, qp = pos + 1;
        std::u32string text;
        bool closed = false;
        while (lines.has(qi)) {
          const std::u32string& l = lines[qi];
          while (qp < l.size()) {
            if (l[qp] == U'"') {
              if (qp + 1 < l.size() && l[qp + 1] == U'"') {
                text += U'"';
                qp += 2;
                continue;
              }
              closed = true;
              break;
            }
            text += l[qp++];
          }
          if (closed || !strict) break;  // without strict quoting a field keeps to its line
          if (text.size() > kMaxLine * 4) break;  // a field no card holds
          text += U'\n';
          ++qi;
          qp = 0;
        }
        if (closed) {
          li = qi;
          pos = qp + 1;
          line = &lines[li];
          field = std::move(text);
          quotedField = true;
        } else if (strict) {
          error = "has a quote in line " + std::to_string(li + 1) + " that is never closed";
          return false;
        }
      }
      while (pos < line->size() && (*line)[pos] != sep) field += (*line)[pos++];
      if (rec.fields.empty()) rec.quoted = quotedField;
      rec.fields.push_back(std::move(field));
      if (pos < line->size()) {  // at a separator
        ++pos;
        continue;
      }
      ++li;
      break;
    }
    if (!take(std::move(rec))) break;
  }
  return true;
}

// Whether a field looks like HTML: a tag or an entity.
bool looksLikeHtml(std::u32string_view f) {
  const std::size_t lastClose = f.rfind(U'>');
  for (std::size_t k = 0; k + 2 < f.size(); ++k) {
    if (f[k] == U'<' && lastClose != std::u32string_view::npos && lastClose > k) {
      const char32_t c = f[k + 1] >= U'A' && f[k + 1] <= U'Z' ? f[k + 1] + 32 : f[k + 1];
      if ((c >= U'a' && c <= U'z') || c == U'/') return true;
    }
    if (f[k] == U'&') {
      std::size_t semi = k + 1;
      while (semi < f.size() && semi - k <= 8 && ((f[semi] >= U'a' && f[semi] <= U'z') || (f[semi] >= U'A' && f[semi] <= U'Z') || f[semi] == U'#' ||
                                                   (f[semi] >= U'0' && f[semi] <= U'9')))
        ++semi;
      if (semi < f.size() && f[semi] == U';' && semi > k + 1) return true;
    }
  }
  return false;
}

bool isCloze(std::u32string_view text) {
  for (std::size_t at = text.find(U"{{c"); at != std::u32string_view::npos; at = text.find(U"{{c", at + 3)) {
    std::size_t k = at + 3;
    while (k < text.size() && text[k] >= U'0' && text[k] <= U'9') ++k;
    if (k > at + 3 && text.substr(k, 2) == U"::") return true;
  }
  return false;
}

}  // namespace

std::string extensionOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  std::string ext;
  if (dot == std::string_view::npos) return ext;
  for (char c : base.substr(dot + 1)) ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext;
}

bool looksDelimited(std::span<const std::uint8_t> head, std::string_view name, bool complete) {
  LineSource src(head);
  const auto lines = firstLines(src, kShapeLines * 2);  // before asking whether that is all
  return shapeOf(lines, name, complete && src.complete()).kind != Kind::kNone;
}

Words readDelimited(std::span<const std::uint8_t> bytes, std::string_view name, std::size_t pairsWanted) {
  Words w;
  LineSource lines(bytes);
  // The shape from the first lines, as detection sees them.
  const auto head = firstLines(lines, kShapeLines * 2);
  Shape shape = shapeOf(head, name, lines.complete());
  if (shape.kind == Kind::kNone) shape.kind = Kind::kTab;
  std::u32string title1 = U"Word", title2 = U"Translation";
  std::vector<std::pair<std::u32string, std::u32string>> pairs;
  // Pairs with both words before the last one (which a line may still continue): once the
  // loader has all it keeps, reading stops.
  std::size_t whole = 0;
  const auto add = [&](std::u32string a, std::u32string b) {
    if (!pairs.empty() && hasWord(pairs.back().first) && hasWord(pairs.back().second)) ++whole;
    pairs.emplace_back(std::move(a), std::move(b));
    return whole < pairsWanted;
  };

  if (shape.kind == Kind::kEquals) {
    for (std::size_t k = 0; lines.has(k); ++k) {
      const std::u32string& line = lines[k];
      const char32_t c = firstChar(line);
      if (c == 0 || c == U'*' || c == U'#') continue;
      const std::size_t eq = line.find(U'=');
      if (eq == std::u32string::npos) continue;
      if (!add(plainField(std::u32string_view(line).substr(0, eq)), plainField(std::u32string_view(line).substr(eq + 1))))
        break;
    }
  } else {
    // The columns of the note's fields: the first two the header gives no other use.
    std::vector<std::size_t> fieldCols;
    for (int col = 1; fieldCols.size() < 2; ++col)
      if (col != shape.guidColumn && col != shape.notetypeColumn && col != shape.deckColumn && col != shape.tagsColumn)
        fieldCols.push_back(static_cast<std::size_t>(col) - 1);
    if (shape.kind == Kind::kHeader) {
      const auto name1 = fieldCols[0] < shape.columnNames.size() ? shape.columnNames[fieldCols[0]] : U"";
      const auto name2 = fieldCols[1] < shape.columnNames.size() ? shape.columnNames[fieldCols[1]] : U"";
      if (hasWord(name1) && hasWord(name2)) {
        title1 = name1;
        title2 = name2;
      }
    }
    // Without "#html:", fields are HTML when one of the first five records looks so.
    bool html = shape.html;
    std::vector<Record> first;  // the records held until that is known
    bool lastKept = false;      // the pair before may take a continuation line
    std::size_t seen = 0;       // records met
    const auto process = [&](const Record& r) {
      // KWordQuiz's CSV opens with "Title:" and "Author:" lines (their labels translated).
      if (shape.kind == Kind::kTab && seen++ < 2 && r.fields.size() == 2 && !r.quoted) {
        const std::u32string label = plainField(r.fields[0]);
        if (!label.empty() && label.back() == U':' && label.find(U' ') == std::u32string::npos) return true;
      }
      const auto field = [&](std::size_t c) -> std::u32string {
        if (c >= r.fields.size()) return {};
        return html ? richToPlain(r.fields[c]) : plainField(r.fields[c]);
      };
      if (shape.kind == Kind::kTab && r.fields.size() == 1 && !r.quoted) {
        // A line without the separator continues the translation before it.
        if (lastKept && hasWord(r.fields[0])) pairs.back().second += U" " + field(0);
        return true;
      }
      lastKept = false;
      if (shape.notetypeColumn > 0 && static_cast<std::size_t>(shape.notetypeColumn) <= r.fields.size() &&
          lowerAscii(r.fields[static_cast<std::size_t>(shape.notetypeColumn) - 1]).find("cloze") != std::string::npos) {
        ++w.clozeSkipped;
        return true;
      }
      if (fieldCols[0] < r.fields.size() && isCloze(r.fields[fieldCols[0]])) {
        ++w.clozeSkipped;
        return true;
      }
      lastKept = true;
      return add(field(fieldCols[0]), field(fieldCols[1]));
    };
    const auto decide = [&] {
      if (!shape.htmlKnown)
        for (const auto& r : first)
          for (const auto& f : r.fields) html = html || looksLikeHtml(f);
      shape.htmlKnown = true;
      bool more = true;
      for (const auto& r : first) more = more && process(r);
      first.clear();
      return more;
    };
    const bool ok = records(lines, shape.sep, shape.kind != Kind::kTab, [&](Record&& r) {
      if (!shape.htmlKnown) {
        first.push_back(std::move(r));
        return first.size() < 5 || decide();
      }
      return process(r);
    }, w.error);
    if (!ok) return w;
    if (!shape.htmlKnown) decide();
  }
  if (const std::size_t k = lines.longLine()) {
    w.error = "has a line longer than " + std::to_string(kMaxLine) + " characters (line " + std::to_string(k) + ")";
    return w;
  }
  w.lines.push_back(title1);
  w.lines.push_back(title2);
  for (auto& [a, b] : pairs) {
    if (!hasWord(a) || !hasWord(b)) continue;
    w.lines.push_back(std::move(a));
    w.lines.push_back(std::move(b));
  }
  return w;
}

}  // namespace exam::readers
