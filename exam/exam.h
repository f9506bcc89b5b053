// LEXIDRIL, the vocabulary exam: its per-run state and routines. The program itself is
// runLexidril; the rest is exposed for the unit tests.
#pragma once

#include <string_view>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/dos/dosfile.h"
#include "platform/machine.h"
#include "common/runtime.h"
#include "textwin/textwin.h"

namespace exam {

using common::Str;

inline constexpr int kStoreEntries = 1002;  // 0: titles, 1..1000 pairs, 1001 overflow
inline constexpr int kMaxPairs = 1000;
inline constexpr int kWordMax = 64;
inline constexpr std::int64_t kWordListBytes = kStoreEntries * (kWordMax + 1);  // 65 130
inline constexpr std::int64_t kReserveNeed = 3 * kWordListBytes + kStoreEntries + 8192;  // 204 584

struct EXAMOPTS {
  Str vocFile;
  bool helpWanted = true;
  bool sortAlpha = false, displayOnly = false, exactMatch = false, randomOrder = false,
       swapLangs = false;
};

struct WORDSTORE {
  std::vector<Str> firstWords, secondWords, spareWords;
  std::vector<bool> askable;
  int n = 0;
};

extern const common::ProgramIdentity kExamIdentity;

struct ExamRun : common::Run {
  explicit ExamRun(pc::Machine& m) : common::Run(m, kExamIdentity) {}
  EXAMOPTS opts;
  WORDSTORE store;
  textwin::Windows win;
  int clozeSkipped = 0;  // cloze notes of a card file that the store does not hold
};

// The program: runs on the machine with its arguments (pc.args) and returns the exit code.
int runLexidril(pc::Machine& m);

// A switch parameter begins with "/"; one with a second "/" is a path such as /home/me/x.voc.
bool isSwitch(std::string_view p);
// The arguments of a run on another file with the same switches: the switches of args, then the
// file (a name that would read as a switch, /x.voc, as /./x.voc).
std::vector<std::string> argumentsWithFile(const std::vector<std::string>& args, const std::string& file);

// Driver.
void GETFILEARG(ExamRun& r);
void GETSWITCHES(ExamRun& r);
void USAGE(ExamRun& r);
void HELPTEXT(ExamRun& r);
void EXAMSCREEN(ExamRun& r);
void WAITTAB(ExamRun& r);

// Vocabulary file.
void RESERVEWORDS(ExamRun& r);
void OPENVOC(ExamRun& r, Str& name, pc::TextFile& file);
int LOADVOC(ExamRun& r, const Str& name);

// Ordering.
void SWAPLANGS(ExamRun& r);
void SHUFFLEPAIRS(ExamRun& r, int n);
void SORTPAIRS(ExamRun& r, int lo, int hi);
// The sort key of a word: each code's key in the page's sort key table.
Str SORTKEYFN(const Str& word, const pc::CodePage& page = pc::CodePage::cp437());

// Matching.
bool MATCHANSWER(common::Run& run, const Str& answer, const Str& stored, bool exact);
// Matching folds case with the page's fold table; MATCHANSWER uses the machine's active page.
bool SAMEANSFN(const Str& answer, const Str& alternative, bool exact,
               const pc::CodePage& page = pc::CodePage::cp437());
Str MATCHFOLDFN(const Str& text, const pc::CodePage& page = pc::CodePage::cp437());

// Exam and listing.
void RUNEXAM(ExamRun& r, int n, bool exact);
void SHOWTOTAL(ExamRun& r, int count);
void WRONGSOUND(ExamRun& r);
// part / whole (whole > 0) as a percentage: one decimal, an exact half rounded up, right-aligned
// in 9 characters.
Str formatPercent(int part, int whole);
void LISTVOC(ExamRun& r, int n);

}  // namespace exam
