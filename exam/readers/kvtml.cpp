// KVTML, the vocabulary documents of the KDE education programs: version 2 (identifiers, then
// entries with translations that name their identifier by id) and version 1 (<e> entries with
// an <o>riginal and <t>ranslations). The first two languages make the pairs. The XML parser
// never loads anything from outside the document and refuses documents that declare entities
// of their own (no expansion can grow past the text).
#include <expat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "exam/readers/readers.h"

namespace exam::readers {

namespace {

struct Entry {
  std::map<std::string, std::u32string> texts;  // by identifier id
  bool deactivated = false;
};

struct Parse {
  XML_Parser parser = nullptr;
  std::vector<std::string> stack;  // names of the open elements
  std::string version;             // the root's version attribute
  bool rootSeen = false, notKvtml = false, declaresEntities = false;
  // Version 2.
  std::vector<std::pair<std::string, std::u32string>> identifiers;  // id, name
  std::string translationId;
  std::u32string text, name, deactivatedText;
  std::vector<Entry> entries;
  // Version 1: the languages of the first entry's <o> and <t>.
  std::string lang1, lang2;
  int tSeen = 0;  // <t> elements of the current <e>
  bool inEntry = false;

  const std::string& parent(std::size_t up = 1) const {
    static const std::string none;
    return stack.size() > up ? stack[stack.size() - 1 - up] : none;
  }
};

std::string attr(const XML_Char** atts, const char* name) {
  for (; atts && *atts; atts += 2)
    if (std::string_view(atts[0]) == name) return atts[1];
  return {};
}

void XMLCALL onStart(void* data, const XML_Char* el, const XML_Char** atts) {
  auto& p = *static_cast<Parse*>(data);
  const std::string name = el;
  if (!p.rootSeen) {
    p.rootSeen = true;
    if (name != "kvtml") {
      p.notKvtml = true;
      XML_StopParser(p.parser, XML_FALSE);
      return;
    }
    p.version = attr(atts, "version");
  }
  p.stack.push_back(name);
  const std::string& up = p.parent();
  if (name == "identifier" && up == "identifiers") {
    p.identifiers.emplace_back(attr(atts, "id"), U"");
  } else if (name == "entry" && up == "entries") {
    p.entries.emplace_back();
  } else if (name == "translation" && up == "entry" && !p.entries.empty()) {
    p.translationId = attr(atts, "id");
  } else if (name == "e" && up == "kvtml") {
    p.entries.emplace_back();
    p.tSeen = 0;
    p.inEntry = true;
  } else if ((name == "o" || name == "t") && up == "e") {
    const std::string l = attr(atts, "l");
    if (name == "o" && p.lang1.empty()) p.lang1 = l;
    if (name == "t" && p.tSeen == 0 && p.lang2.empty()) p.lang2 = l;
  }
  p.text.clear();
}

void XMLCALL onEnd(void* data, const XML_Char* el) {
  auto& p = *static_cast<Parse*>(data);
  const std::string name = el;
  const std::string& up = p.parent();
  if (name == "name" && up == "identifier" && !p.identifiers.empty()) {
    p.identifiers.back().second = plainField(p.text);
  } else if (name == "locale" && up == "identifier" && !p.identifiers.empty() && !hasWord(p.identifiers.back().second)) {
    p.identifiers.back().second = plainField(p.text);  // until a name comes, if one does
  } else if (name == "text" && up == "translation" && p.parent(2) == "entry" && !p.entries.empty()) {
    p.entries.back().texts[p.translationId] = p.text;
  } else if (name == "deactivated" && up == "entry" && !p.entries.empty()) {
    p.entries.back().deactivated = plainField(p.text) == U"true";
  } else if (name == "o" && up == "e" && !p.entries.empty()) {
    p.entries.back().texts["0"] = p.text;
  } else if (name == "t" && up == "e" && !p.entries.empty()) {
    if (p.tSeen++ == 0) p.entries.back().texts["1"] = p.text;
  }
  if (!p.stack.empty()) p.stack.pop_back();
  p.text.clear();
}

void XMLCALL onText(void* data, const XML_Char* s, int len) {
  auto& p = *static_cast<Parse*>(data);
  if (p.text.size() > 65536) return;  // no word is longer
  p.text += fromUtf8(std::string_view(s, static_cast<std::size_t>(len)));
}

// An entity the document uses without declaring (the old format's DTD declares the Latin-1
// letters, and the parser never reads it): the letter itself.
void XMLCALL onSkipped(void* data, const XML_Char* name, int isParameter) {
  auto& p = *static_cast<Parse*>(data);
  if (isParameter) return;
  if (const char32_t c = namedEntity(name)) p.text += c;
}

void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
  auto& p = *static_cast<Parse*>(data);
  p.declaresEntities = true;
  XML_StopParser(p.parser, XML_FALSE);
}

int XMLCALL onExternal(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  return XML_STATUS_OK;  // nothing outside the document is read
}

// Parses the bytes; `encoding` overrides what the document declares (nullptr: its own).
bool parse(std::span<const std::uint8_t> bytes, const char* encoding, Parse& p, std::string& error,
           XML_Error& code) {
  XML_Parser parser = XML_ParserCreate(encoding);
  p.parser = parser;
  XML_SetUserData(parser, &p);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetSkippedEntityHandler(parser, onSkipped);
  XML_SetEntityDeclHandler(parser, onEntityDecl);
  XML_SetExternalEntityRefHandler(parser, onExternal);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  bool ok = true;
  const std::size_t step = 1 << 16;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(step, bytes.size() - at);
    const bool last = at + n == bytes.size();
    if (XML_Parse(parser, reinterpret_cast<const char*>(bytes.data() + at), static_cast<int>(n), last) ==
        XML_STATUS_ERROR) {
      ok = false;
      break;
    }
    at += n;
  } while (at < bytes.size());
  code = XML_GetErrorCode(parser);
  if (!ok) {
    if (p.notKvtml) error = "is XML but no KVTML document";
    else if (p.declaresEntities) error = "declares XML entities of its own (refused)";
    else
      error = std::string("is no valid KVTML document (") + XML_ErrorString(code) + " in line " +
              std::to_string(XML_GetCurrentLineNumber(parser)) + ")";
  }
  XML_ParserFree(parser);
  return ok;
}

// KWordQuiz marks the blanks of a sentence with [ ]: the sentence shows without them.
std::u32string withoutBrackets(std::u32string s) {
  std::erase_if(s, [](char32_t c) { return c == U'[' || c == U']'; });
  return s;
}

}  // namespace

Words readKvtml(std::span<const std::uint8_t> bytes) {
  Words w;
  Parse p;
  std::string error;
  XML_Error code = XML_ERROR_NONE;
  if (!parse(bytes, nullptr, p, error, code)) {
    // A document that says UTF-8 (or nothing) but is Latin-1 reads as Latin-1.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (code == XML_ERROR_INVALID_TOKEN && !validUtf8(text) && !p.notKvtml && !p.declaresEntities) {
      Parse again;
      std::string error2;
      if (parse(bytes, "ISO-8859-1", again, error2, code)) {
        p = std::move(again);
        error.clear();
      }
    }
    if (!error.empty()) {
      w.error = error;
      return w;
    }
  }
  if (!p.rootSeen || p.notKvtml) {
    w.error = "is no KVTML document";
    return w;
  }
  std::string id1, id2;
  std::u32string title1, title2;
  const bool v2 = !p.version.empty() && p.version[0] >= '2';
  if (v2) {
    if (p.identifiers.size() < 2) {
      w.error = "holds only one language";
      return w;
    }
    id1 = p.identifiers[0].first;
    id2 = p.identifiers[1].first;
    title1 = p.identifiers[0].second;
    title2 = p.identifiers[1].second;
  } else {
    const bool anyT = std::any_of(p.entries.begin(), p.entries.end(), [](const Entry& e) { return e.texts.count("1"); });
    if (!p.entries.empty() && !anyT) {
      w.error = "holds only one language";
      return w;
    }
    id1 = "0";
    id2 = "1";
    title1 = fromUtf8(p.lang1);
    title2 = fromUtf8(p.lang2);
  }
  if (!hasWord(title1)) title1 = U"Language 1";
  if (!hasWord(title2)) title2 = U"Language 2";
  w.lines = {title1, title2};
  for (const Entry& e : p.entries) {
    if (e.deactivated) continue;
    const auto a = e.texts.find(id1), b = e.texts.find(id2);
    if (a == e.texts.end() || b == e.texts.end()) continue;
    std::u32string x = plainField(withoutBrackets(a->second)), y = plainField(withoutBrackets(b->second));
    if (!hasWord(x) || !hasWord(y)) continue;
    w.lines.push_back(std::move(x));
    w.lines.push_back(std::move(y));
  }
  if (w.lines.size() < 4) {
    w.lines.clear();
    w.error = "holds no translations";
  }
  return w;
}

}  // namespace exam::readers
