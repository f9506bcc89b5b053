// The word store and the vocabulary loader: name resolution, devices, open errors, the line
// format (titles, pairs, comments, 64-character words, at most 1000 pairs).
#include <algorithm>
#include <string>
#include <vector>

#include "exam/exam.h"
#include "exam/readers/readers.h"
#include "platform/text/codepage.h"
#include "platform/text/textdecode.h"
#include "common/textutil.h"

namespace exam {

using namespace common;

namespace {

// An empty line, the message lines, the bell, the stop with the given status.
[[noreturn]] void fileStop(ExamRun& r, int status, const Str& message, const Str& second = {}) {
  r.pc.writeLn();
  r.pc.writeLn(message);
  if (!second.empty()) r.pc.writeLn(second);
  OPTBEEP(r);
  r.pc.halt(status);
}

}  // namespace

void RESERVEWORDS(ExamRun& r) {
  r.pc.writeLn();
  if (r.pc.largestFreeBlock() <= kReserveNeed) {
    OPTBEEP(r);
    r.pc.writeLn("OUT OF MEMORY");
    r.pc.halt(pc::kExitNoMemory);
  }
  auto& s = r.store;
  r.pc.allocate(kWordListBytes);
  s.firstWords.assign(kStoreEntries, Str());
  r.pc.allocate(kWordListBytes);
  s.secondWords.assign(kStoreEntries, Str());
  r.pc.allocate(kWordListBytes);
  s.spareWords.assign(kStoreEntries, Str());
  r.pc.allocate(kStoreEntries);
  s.askable.assign(kStoreEntries, false);
}

void OPENVOC(ExamRun& r, Str& name, pc::TextFile& file) {
  const Str typed = name;
  // The system's bytes of the name as typed; the system resolves it, and the messages show the
  // full name it resolved (in CP437, "?" where a character has no CP437 form).
  std::string host = r.pc.hostName(typed);
  const std::string& cwd = r.pc.currentDirectory;
  pc::Disk& disk = r.pc.disk();
  if (ISDEVICEFN(typed) || pc::isDeviceFile(disk, cwd, host))
    fileStop(r, pc::kExitNoInput, "FILE NAME " + typed + " NOT ACCEPTABLE");
  // ".voc" goes to a last component without an extension; a name that ends in "/" (or is empty,
  // ".", "..") names no file of its own and gets none.
  const std::size_t slash = host.rfind('/');
  const std::string base = host.substr(slash == std::string::npos ? 0 : slash + 1);
  if (!base.empty() && base.find('.') == std::string::npos) host += ".voc";
  const pc::OpenStatus st = file.open(disk, cwd, host);
  r.vocPath = st.fullName;
  name = pc::CodePage::cp437().fromSystem(st.fullName);
  const Str dir = pc::CodePage::cp437().fromSystem(st.dirName);
  switch (st.kind) {
    case pc::OpenStatus::kOk:
      return;
    case pc::OpenStatus::kNotAFile:
      fileStop(r, pc::kExitNoInput, "FILE NAME " + typed + " NOT ACCEPTABLE");
    case pc::OpenStatus::kFileNotFound:
      fileStop(r, pc::kExitNoInput, "FILE " + name + " NOT FOUND");
    case pc::OpenStatus::kPathNotFound:
      fileStop(r, pc::kExitNoInput, "PATH " + dir + " NOT FOUND");
    case pc::OpenStatus::kIsDirectory:
      fileStop(r, pc::kExitNoInput, name + " IS A DIRECTORY");
    case pc::OpenStatus::kOther:
      fileStop(r, pc::kExitNoInput, "FILE " + name + " IS NOT AVAILABLE",
               "MERIDIAN 5.0 RUN-TIME ERROR NUMBER " + std::to_string(st.sysErrno));
  }
}

namespace {

// Whether a character of the file reads as a blank (a code up to 32) on every page: the
// characters of codes 0..127 are the same on all of them, and so are the plain equivalents made
// of those.
bool blankChar(char32_t c) {
  if (c <= 32) return true;
  if (c < 128) return false;
  const std::string codes = pc::CodePage::cp437().encode(std::u32string_view(&c, 1));
  return std::all_of(codes.begin(), codes.end(), [](char k) { return common::isBlank(static_cast<unsigned char>(k)); });
}

// A line that holds a word: neither blank nor a comment (its first character that is no blank
// is an asterisk).
bool wordLine(const std::u32string& line, bool codes) {
  for (char32_t c : line) {
    if (codes ? common::isBlank(static_cast<unsigned char>(c)) : blankChar(c)) continue;
    return c != U'*';
  }
  return false;
}

}  // namespace

int LOADVOC(ExamRun& r, const Str& nameIn) {
  Str name = nameIn;
  pc::TextFile file(kShortMax, true);
  OPENVOC(r, name, file);
  // The lines that hold words, as characters; then the page that writes them, and their codes in
  // that page. A file in the PC's own code page is its codes already, and code page 437.
  std::vector<std::u32string> words;
  int L = -1, n = 0;
  bool codes = false;
  // Other programs' files (delimited text, KVTML, card packages) give the same lines through
  // their readers; anything else is read as a vocabulary file.
  const readers::Format format = readers::detect(file.head(readers::kDetectBytes), name);
  if (format != readers::Format::kVocabulary) {
    std::vector<std::uint8_t> bytes;
    const bool whole = file.readAll(bytes, readers::kMaxFileBytes);
    file.close();
    if (!whole) fileStop(r, pc::kExitDataError, "File " + name + " is too large or cannot be read");
    readers::Words read =
        readers::read(format, bytes, name, r.opts.learn ? readers::kAllPairs : readers::kPairsWanted);
    bytes = {};
    if (!read.error.empty())
      fileStop(r, read.missing ? pc::kExitSoftware : pc::kExitDataError, "File " + name + " " + read.error);
    r.clozeSkipped = read.clozeSkipped;
    // As many lines as the loop below would take of a vocabulary file: up to the first word of
    // pair 1001 (all of them with --learn).
    words = std::move(read.lines);
    if (!r.opts.learn) words.resize(std::min<std::size_t>(words.size(), 2 * (kMaxPairs + 1) + 1));
    for (auto& line : words)
      if (line.size() > kShortMax) line.resize(kShortMax);
    L = static_cast<int>(words.size()) - 1;
    n = L / 2;
  } else {
    while (!file.atEnd() && (n < kMaxPairs + 1 || r.opts.learn)) {
      std::u32string line = file.readUnicodeLine();
      if (!wordLine(line, file.encoding() == pc::TextEncoding::kSingleByte)) continue;
      ++L;
      n = L / 2;
      words.push_back(std::move(line));
    }
    file.close();
    codes = file.encoding() == pc::TextEncoding::kSingleByte;
    // Text in an 8-bit set is read in the set its letters make most sense in; where that is a
    // guess, the person is told which.
    if ((codes || file.encoding() == pc::TextEncoding::kEightBit) && !file.eightBit().sure)
      r.pc.note(name + ": read as " + pc::eightBitSetName(file.eightBit().set) + " (a guess)\n");
  }
  const pc::CodePage* page = &pc::CodePage::cp437();
  if (!codes) {
    // Each character once; ASCII is on every page.
    std::vector<bool> seen(0x10000);
    std::u32string chars;
    for (const auto& w : words)
      for (char32_t c : w)
        if (c >= 128 && (c >= 0x10000 || !seen[c])) {
          if (c < 0x10000) seen[c] = true;
          chars += c;
        }
    page = &pc::choosePage(chars);
    // No page holds every script of a vocabulary that mixes them (Polish with Russian): the one
    // that holds the most is taken, and the person is told how many characters it cannot show.
    std::size_t unshown = 0;
    for (const auto& w : words)
      for (char32_t c : w)
        if (c >= 128 && page->encode(std::u32string_view(&c, 1)) == "?") ++unshown;
    if (unshown > 0)
      r.pc.note(name + ": " + std::to_string(unshown) + (unshown == 1 ? " character" : " characters") +
                " cannot be shown in code page " + std::to_string(page->number()) + " (shown as ?)\n");
  }
  auto& s = r.store;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const int at = static_cast<int>(i / 2);
    Str line;
    const bool ascii = std::all_of(words[i].begin(), words[i].end(), [](char32_t c) { return c < 128; });
    if (codes || ascii) {  // codes already (ASCII is the same on every page)
      line.assign(words[i].size(), '\0');
      for (std::size_t k = 0; k < words[i].size(); ++k) line[k] = static_cast<char>(words[i][k]);
    } else {
      line = page->encode(words[i]);
    }
    line = RTRIMFN(LTRIMFN(line));
    if (at > kMaxPairs && r.opts.learn) {  // past the store: kept for the progress of --learn
      if (i % 2 == 0) s.morePairs.emplace_back(line, Str());
      else s.morePairs.back().second = line;
      continue;
    }
    if (static_cast<int>(line.size()) > kWordMax) s.askable[at] = false;
    (i % 2 ? s.secondWords : s.firstWords)[at] = line.substr(0, kWordMax);
  }
  if (L >= 0 && L % 2 == 0) --n;
  n = std::min(n, kMaxPairs);
  if (n < 1) fileStop(r, pc::kExitDataError, "File " + name + " (nearly) empty");
  s.n = n;
  // From here on the screen, the keys and the matching use the vocabulary's page.
  r.pc.setCodePage(*page);
  return n;
}

}  // namespace exam
