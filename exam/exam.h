// LEXIDRIL, the vocabulary exam: its per-run state and routines. The program itself is
// runLexidril; the rest is exposed for the unit tests.
#pragma once

#include <functional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "exam/progress.h"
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
  // Options ("--" and a name), outside the switch table: the missed pairs asked again after the
  // exam (again), and progress kept between runs, asking only what is due (learn, implies again).
  bool again = false, learn = false;
};

struct WORDSTORE {
  std::vector<Str> firstWords, secondWords, spareWords;
  std::vector<bool> askable;
  int n = 0;
  // With --learn, the pairs of the file after the first kMaxPairs (whole words, a last lone word
  // with an empty second): they keep their progress and may be due.
  std::vector<std::pair<Str, Str>> morePairs;
};

extern const common::ProgramIdentity kExamIdentity;

// How a pair asked ended: right at the first or the second try, wrong at both, or the prompt
// abandoned (Ctrl-C, Ctrl-Break).
enum class Outcome { kRightFirst, kRightSecond, kWrong, kAbandoned };

struct ExamRun : common::Run {
  explicit ExamRun(pc::Machine& m) : common::Run(m, kExamIdentity) {}
  EXAMOPTS opts;
  WORDSTORE store;
  textwin::Windows win;
  int clozeSkipped = 0;  // cloze notes of a card file that the store does not hold
  // The vocabulary's full name as the system resolved it (its bytes), once it is open.
  std::string vocPath;
  // Called with each pair's first answer in the exam (not in the rounds of missed pairs), the
  // moment it is given: the pair's index in the word store and how it ended (never kAbandoned).
  std::function<void(int k, Outcome)> firstAnswer;
  // Opens the progress store of --learn in a data folder.
  StoreOpener openStore = openProgressStoreFor;
};

// The program: runs on the machine with its arguments (pc.args) and returns the exit code.
int runLexidril(pc::Machine& m);
// The same with the progress store of --learn opened by `openStore` (tests give stores that fail
// on purpose).
int runLexidrilWith(pc::Machine& m, const StoreOpener& openStore);

// A switch parameter begins with "/"; one with a second "/" is a path such as /home/me/x.voc.
bool isSwitch(std::string_view p);
// An option parameter begins with "--" (--again, --learn); it is never a file name.
bool isOption(std::string_view p);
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
// Asks pairs 1..n; with opts.again (or opts.learn) then asks the pairs answered wrong at both
// tries again, round after round, until each was answered right once (see MISSEDROUNDS).
void RUNEXAM(ExamRun& r, int n, bool exact);
// Asks pair k in the exam's screen: the word in window 3, "Translate: " with a second try, the
// translation beside the word in window 4. recall is the answer typed last (the Up key's text).
Outcome ASKPAIR(ExamRun& r, int k, bool exact, Str& recall);
// The rounds of missed pairs: each round says in window 5 how many it asks, then asks them in
// order; those answered wrong at both tries again make the next round. False when a prompt was
// abandoned.
bool MISSEDROUNDS(ExamRun& r, std::vector<int> missed, bool exact, Str& recall);
void SHOWTOTAL(ExamRun& r, int count);
void WRONGSOUND(ExamRun& r);
// part / whole (whole > 0) as a percentage: one decimal, an exact half rounded up, right-aligned
// in 9 characters.
Str formatPercent(int part, int whole);
void LISTVOC(ExamRun& r, int n);

}  // namespace exam
