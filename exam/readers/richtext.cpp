// Text helpers the readers share: UTF-8, HTML fields as the plain text a card shows, and the
// choice of reader by format.
#include <algorithm>
#include <array>
#include <utility>

#include "exam/readers/readers.h"

namespace exam::readers {

namespace {

// The blanks that trimmed() strips from the ends of a text, the no-break space (0xA0) among them.
// Other Unicode spaces are not in the set and stay.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0; }

// Strips blanks at both ends and leaves inner ones alone. In a text of blanks only, the first loop
// runs a up to b, the second then stops at once, and the result is empty.
std::u32string trimmed(std::u32string s) {
  std::size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Folds ASCII letters only, so an accented capital comes back unchanged.
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// Whether text at `at` begins with the ASCII word `w`, letter case aside.
bool startsWithNoCase(std::u32string_view text, std::size_t at, std::string_view w) {
  // The caller keeps `at` within text.size(): the subtraction is unsigned and would wrap to a huge
  // number beyond it.
  if (text.size() - at < w.size()) return false;
  // Only the text is folded, so `w` has to be given in lower case or its capitals never match.
  for (std::size_t k = 0; k < w.size(); ++k)
    if (lower(text[at + k]) != static_cast<char32_t>(w[k])) return false;
  return true;
}

// Where the first occurrence of `w` (letter case aside) from `at` on begins; npos if none.
std::size_t findNoCase(std::u32string_view text, std::size_t at, std::string_view w) {
  // An `at` past the point where `w` still fits skips the loop and gives npos, so callers may
  // start right at the end of the text.
  for (std::size_t k = at; k + w.size() <= text.size(); ++k)
    if (startsWithNoCase(text, k, w)) return k;
  return std::u32string_view::npos;
}

// The HTML entity names of Latin-1 and the few others fields use, in order of name.
constexpr std::array<std::pair<std::string_view, char32_t>, 110> kEntities{{
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Ccedil", 0xC7}, {"ETH", 0xD0}, {"Eacute", 0xC9},
    {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Euml", 0xCB}, {"Iacute", 0xCD}, {"Icirc", 0xCE},
    {"Igrave", 0xCC}, {"Iuml", 0xCF}, {"Ntilde", 0xD1}, {"OElig", 0x152}, {"Oacute", 0xD3},
    {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6},
    {"THORN", 0xDE}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Uuml", 0xDC},
    {"Yacute", 0xDD}, {"aacute", 0xE1}, {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6},
    {"agrave", 0xE0}, {"amp", 0x26}, {"apos", 0x27}, {"aring", 0xE5}, {"atilde", 0xE3},
    {"auml", 0xE4}, {"bdquo", 0x201E}, {"brvbar", 0xA6}, {"bull", 0x2022}, {"ccedil", 0xE7},
    {"cedil", 0xB8}, {"cent", 0xA2}, {"copy", 0xA9}, {"curren", 0xA4}, {"deg", 0xB0},
    {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA}, {"egrave", 0xE8}, {"eth", 0xF0},
    {"euml", 0xEB}, {"euro", 0x20AC}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE},
    {"gt", 0x3E}, {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iexcl", 0xA1},
    {"igrave", 0xEC}, {"iquest", 0xBF}, {"iuml", 0xEF}, {"laquo", 0xAB}, {"ldquo", 0x201C},
    {"lsquo", 0x2018}, {"lt", 0x3C}, {"macr", 0xAF}, {"mdash", 0x2014}, {"micro", 0xB5},
    {"middot", 0xB7}, {"nbsp", 0xA0}, {"ndash", 0x2013}, {"not", 0xAC}, {"ntilde", 0xF1},
    {"oacute", 0xF3}, {"ocirc", 0xF4}, {"oelig", 0x153}, {"ograve", 0xF2}, {"ordf", 0xAA},
    {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"ouml", 0xF6}, {"para", 0xB6},
    {"plusmn", 0xB1}, {"pound", 0xA3}, {"quot", 0x22}, {"raquo", 0xBB}, {"rdquo", 0x201D},
    {"reg", 0xAE}, {"rsquo", 0x2019}, {"sect", 0xA7}, {"shy", 0xAD}, {"sup1", 0xB9},
    {"sup2", 0xB2}, {"sup3", 0xB3}, {"szlig", 0xDF}, {"thorn", 0xFE}, {"times", 0xD7},
    {"uacute", 0xFA}, {"ucirc", 0xFB}, {"ugrave", 0xF9}, {"uml", 0xA8}, {"uuml", 0xFC},
}};

// Decodes the entity that begins at text[at] ("&"): the character and the entity's length, or
// {0, 0} when it is no entity (the "&" stays).
std::pair<char32_t, std::size_t> entityAt(std::u32string_view text, std::size_t at) {
  std::size_t semi = at + 1;  // an entity's name is short: looked for only so far
  while (semi < text.size() && semi - at <= 12 && text[semi] != U';') ++semi;
  // The name may have 1 to 11 characters: with the semicolon at at + 12 it is still taken, one
  // further on it is not. "&;" is refused here too, which is why name[0] can be read below.
  if (semi >= text.size() || text[semi] != U';' || semi - at > 12 || semi == at + 1) return {0, 0};
  std::string name;
  for (std::size_t k = at + 1; k < semi; ++k) {
    if (text[k] >= 128) return {0, 0};
    name += static_cast<char>(text[k]);
  }
  if (name[0] == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::size_t from = hex ? 2 : 1;
    // "&#;" and "&#x;" have no digits and stay as text.
    if (name.size() <= from) return {0, 0};
    std::uint32_t v = 0;
    for (std::size_t k = from; k < name.size(); ++k) {
      const char c = name[k];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return {0, 0};
      v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      // Checked after every digit, so v is at most 0x10FFFF before the next multiplication and
      // cannot overflow 32 bits. For "&#x41;" v goes 4, then 4 * 16 + 1 = 65, which is "A".
      if (v > 0x10FFFF) return {0, 0};
    }
    // Zero and the surrogates are no characters. The replacement keeps the entity's length, so
    // "&#0;" is consumed rather than left standing.
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
    return {static_cast<char32_t>(v), semi - at + 1};
  }
  const char32_t c = namedEntity(name);
  return c ? std::pair{c, semi - at + 1} : std::pair<char32_t, std::size_t>{0, 0};
}

}  // namespace

// A binary search, so kEntities must stay sorted by byte value, capitals before small letters; an
// entry out of place may not be found. Case counts: "Eacute" and "eacute" are different
// characters.
char32_t namedEntity(std::string_view name) {
  const auto it = std::lower_bound(kEntities.begin(), kEntities.end(), name,
                                   [](const auto& e, std::string_view n) { return e.first < n; });
  return it != kEntities.end() && it->first == name ? it->second : 0;
}

std::u32string richToPlain(std::u32string_view html) {
  std::u32string out;
  // Enough for the whole result, as each step writes at most one character for those it consumes.
  out.reserve(html.size());
  std::size_t k = 0;
  // Once set, later "<" skip the search for ">", so a text full of "<" is not scanned to its end
  // for each of them.
  bool noMoreClose = false;  // no ">" after here: no "<" ahead begins a tag
  while (k < html.size()) {
    const char32_t c = html[k];
    if (c == U'<' && !noMoreClose) {
      // Tested ahead of ordinary tags because a comment may itself hold ">". One that is never
      // closed swallows the rest of the text.
      if (startsWithNoCase(html, k, "<!--")) {
        const std::size_t end = findNoCase(html, k + 4, "-->");
        k = end == std::u32string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t close = html.find(U'>', k);
      // A "<" before a blank or a digit is text, so "a < b" and "<3" survive even when a ">"
      // follows later.
      const bool tagLike = k + 1 < html.size() &&
                           ((lower(html[k + 1]) >= U'a' && lower(html[k + 1]) <= U'z') ||
                            html[k + 1] == U'/' || html[k + 1] == U'!');
      if (close == std::u32string_view::npos) noMoreClose = true;
      if (!tagLike || close == std::u32string_view::npos) {
        out += c;
        ++k;
        continue;
      }
      std::string name;  // the tag's name, lower case, "/" kept for an end tag
      // Ends at the first character that is no letter or digit, so "<br/>" gives "br" and "<DIV
      // class=x>" gives "div". The cap of 10 exceeds the longest name compared below.
      for (std::size_t j = k + 1; j < close && name.size() < 10; ++j) {
        const char32_t t = lower(html[j]);
        if (!((t >= U'a' && t <= U'z') || (t >= U'0' && t <= U'9') || (t == U'/' && j == k + 1))) break;
        name += static_cast<char>(t);
      }
      k = close + 1;
      if (name == "style" || name == "script") {  // their content is no text
        const std::size_t end = findNoCase(html, k, name == "style" ? "</style" : "</script");
        if (end == std::u32string_view::npos) {
          k = html.size();
        } else {
          const std::size_t gt = html.find(U'>', end);
          k = gt == std::u32string_view::npos ? html.size() : gt + 1;
        }
      } else if (name == "br" || name == "div" || name == "/div") {
        // Keeps words apart: "cat<br>dog" becomes "cat dog", while "c<b>a</b>t" becomes "cat".
        // Runs of blanks are not merged.
        out += U' ';
      }
      continue;
    }
    // Without its closing bracket the marker falls through and is kept as text, as is "[[type:"
    // below.
    if (c == U'[' && startsWithNoCase(html, k, "[sound:")) {
      const std::size_t end = html.find(U']', k);
      if (end != std::u32string_view::npos) {
        k = end + 1;
        continue;
      }
    }
    if (c == U'[' && startsWithNoCase(html, k, "[[type:")) {
      const std::size_t end = html.find(U"]]", k);
      if (end != std::u32string_view::npos) {
        k = end + 2;
        continue;
      }
    }
    if (c == U'&') {
      // What is decoded goes straight to the output and is not looked at again: "&lt;b&gt;" shows
      // as "<b>", and "&amp;lt;" as "&lt;".
      const auto [ch, len] = entityAt(html, k);
      if (len) {
        out += ch == 0xA0 ? U' ' : ch;
        k += len;
        continue;
      }
    }
    out += (c == U'\n' || c == U'\r' || c == U'\t' || c == 0xA0) ? U' ' : c;
    ++k;
  }
  return trimmed(std::move(out));
}

// Tags and entities stay as written here, unlike in richToPlain().
std::u32string plainField(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (c == U'\n' || c == U'\r' || c == U'\t' || c == 0xA0) c = U' ';
  return trimmed(std::move(out));
}

std::u32string fromUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t k = 0;
  while (k < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    int need = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) { out += b; ++k; continue; }
    // The lead byte gives the count of following bytes and the smallest value that length may
    // encode. 0xC0, 0xC1 and anything above 0xF4 can begin no valid sequence. E2 82 AC runs
    // through c = 0x2, 0x82, 0x20AC.
    if (b >= 0xC2 && b <= 0xDF) { need = 1; c = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { need = 2; c = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { need = 3; c = b & 0x07; min = 0x10000; }
    else { out += 0xFFFD; ++k; continue; }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(need) && k + j < bytes.size(); ++j) {
      const auto t = static_cast<unsigned char>(bytes[k + j]);
      if ((t & 0xC0) != 0x80) break;
      c = (c << 6) | (t & 0x3F);
    }
    // j reaches need + 1 only if every following byte was there, so a sequence cut off by the end
    // of the text fails as well. Overlong forms fall below min.
    if (j != static_cast<std::size_t>(need) + 1 || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += 0xFFFD;
      // Only the lead byte is skipped, so a good character right after it is not lost: E2 82 41
      // gives two U+FFFD, then "A".
      ++k;
      continue;
    }
    out += c;
    k += j;
  }
  return out;
}

bool validUtf8(std::string_view bytes) {
  // Every U+FFFD decoded must be one the text itself holds.
  const std::u32string chars = fromUtf8(bytes);
  const auto decoded = std::count(chars.begin(), chars.end(), char32_t{0xFFFD});
  std::ptrdiff_t own = 0;
  // Steps by 3, the length of U+FFFD in UTF-8. Any bad byte makes the decoded count exceed this
  // one; an empty text gives 0 and 0 and is valid.
  for (std::size_t at = bytes.find("\xEF\xBF\xBD"); at != std::string_view::npos; at = bytes.find("\xEF\xBF\xBD", at + 3)) ++own;
  return decoded == own;
}

bool hasWord(std::u32string_view text) {
  // Control characters count as blanks here, being below the space; an empty text has no word.
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return c > U' ' && c != 0xA0; });
}

}  // namespace exam::readers
