// LEXIDRIL's main sequence: command line, help and usage texts, exam screen, finishing prompt.
#include <array>
#include <memory>

#include "exam/exam.h"
#include "exam/learn.h"
#include "platform/keys.h"
#include "common/banner.h"
#include "common/buildtexts.h"
#include "common/textutil.h"

namespace exam {

using namespace common;
using namespace textwin;


// The two false flags make MEMGUARD write BANNER without an empty line first, and ring through
// OPTBEEP.
const common::ProgramIdentity kExamIdentity = {"Vocabulon", "1.0", "14-Mar-90", LG_EMAIL_EXAM,
                                               false, false};

// "/a" is a switch and "/home/x.voc" is not, because of its second slash. A lone "/" or an unknown
// "/abc" also counts as a switch, and GETSWITCHES then refuses it.
bool isSwitch(std::string_view p) { return !p.empty() && p[0] == '/' && p.find('/', 1) == Str::npos; }

bool isOption(std::string_view p) { return p.substr(0, 2) == "--"; }

// File names and "?" in the old arguments are dropped, so GETFILEARG finds just the new file. The
// order of the switches and options is kept.
std::vector<std::string> argumentsWithFile(const std::vector<std::string>& args, const std::string& file) {
  std::vector<std::string> next;
  for (const std::string& a : args)
    if (isSwitch(a) || isOption(a)) next.push_back(a);
  // A name such as /x.voc would read as a switch: /./x.voc names the same file.
  std::string& name = next.emplace_back(file);
  // Inserting at index 1 turns "/x.voc" into "/./x.voc", whose second slash makes isSwitch false.
  if (isSwitch(name) && name.size() > 1) name.insert(1, "./");
  return next;
}

namespace {

// Ends the run at the first bad parameter, so later ones are not reported. The bell follows
// SOUNDOFF as it stands at that moment: in GETSWITCHES a /q silences it only when it comes before
// the bad parameter.
[[noreturn]] void invalidParameter(ExamRun& r, const Str& p) {
  r.pc.writeLn();
  r.pc.writeLn("Invalid parameter " + p);
  r.pc.writeLn();
  USAGE(r);
  OPTBEEP(r);
  r.pc.halt(pc::kExitUsage);
}

}  // namespace

// Help stays wanted unless a file is named. "?" takes the place of the file, so "? x.voc" is
// refused at its second name just as two files are.
void GETFILEARG(ExamRun& r) {
  r.opts.helpWanted = true;
  r.opts.vocFile.clear();
  int count = 0;
  for (const Str& p : r.pc.args) {
    if (isSwitch(p) || isOption(p)) continue;
    if (++count > 1) invalidParameter(r, p);
    if (p != "?") {
      r.opts.vocFile = p;  // whole: a path may be longer than a short string
      r.opts.helpWanted = false;
    }
  }
}

// Starts by clearing every setting it can make, so nothing carries over from an earlier call.
// Switches are compared in small letters, so /A works as /a; options must match exactly.
void GETSWITCHES(ExamRun& r) {
  auto& o = r.opts;
  o.sortAlpha = o.displayOnly = o.exactMatch = o.randomOrder = o.swapLangs = false;
  o.again = o.learn = false;
  r.SOUNDOFF = false;
  for (const Str& p : r.pc.args) {
    if (isOption(p)) {
      if (p == "--again") o.again = true;
      else if (p == "--learn") o.learn = true;
      else invalidParameter(r, p);
      continue;
    }
    if (!isSwitch(p)) continue;
    const Str s = LOWERFN(p);
    if (s == "/a") o.sortAlpha = true;
    else if (s == "/d") o.displayOnly = true;
    else if (s == "/e") o.exactMatch = true;
    else if (s == "/q") r.SOUNDOFF = true;
    else if (s == "/r") o.randomOrder = true;
    else if (s == "/s") o.swapLangs = true;
    else invalidParameter(r, p);
  }
}

void USAGE(ExamRun& r) {
  // The rows run from the last switch back to the first, so that each stem can pass down beside
  // the explanations already given to its right.
  static const char* const kLines[] = {
      "LEXIDRIL VocabularyFile [/a] [/d] [/e] [/q] [/r] [/s]",
      "                          \xB3    \xB3    \xB3    \xB3    \xB3    \xC0\xC4 switch the languages",
      "                          \xB3    \xB3    \xB3    \xB3    \xC0\xC4 random sort",
      "                          \xB3    \xB3    \xB3    \xC0\xC4 quiet",
      "                          \xB3    \xB3    \xC0\xC4 exact matching",
      "                          \xB3    \xC0\xC4 display vocabulary",
      "                          \xC0\xC4 alphabetical sort",
  };
  for (const char* l : kLines) r.pc.writeLn(l);
}

void HELPTEXT(ExamRun& r) {
  // Comes before the first line is written, so the whole help text goes to the standard output.
  DOSSTDIO(r);
  BANNERLN(r, "Vocabulon", "1.0", "14-Mar-90");
  r.pc.writeLn(EMAILFN(r));
  r.pc.writeLn();
  USAGE(r);
  // The literal is broken after \x82 because the c that follows is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  static const char* const kLines[] = {
      "LEXIDRIL is an aid for cramming for vocabulary examinations in studying",
      "foreign languages. Vocabulary exams are very common at least in the Finnish",
      "schools. The basic idea of LEXIDRIL is simple. You first prepare a bilingual",
      "vocabulary file with any editor (in doing that you will obviously learn much",
      "of the vocabulary). LEXADRIL then asks you one word after another in one of",
      "the languages, and you have to give the word in the other language. There are",
      "several switches in LEXIDRIL to adjust the manner of conducting the exam. The",
      "format of vocabulary file is the following. (See sample.voc)",
      "   Title I  (e.g. English)",
      "   Title II (e.g. French)",
      "   First word in English, e.g.: school",
      "   First word in French         \x82" "cole, coll\x8A" "ge",
      "   :  and so on",
  };
  // Stops one short of the end: the last line is written separately, without a line end.
  for (std::size_t i = 0; i + 1 < std::size(kLines); ++i) r.pc.writeLn(kLines[i]);
  r.pc.write(kLines[std::size(kLines) - 1]);
}

void EXAMSCREEN(ExamRun& r) {
  auto& m = r.pc;
  m.setTextMode80x25();
  STDCOLORS(r);
  m.clearWindow();
  TITLELINES(r, "Vocabulon", "1.0", "14-Mar-90");
  for (int n = 1; n <= 6; ++n) FRAMEWIN(r, r.win, n);
  const auto& t = r.win.WINTABLE;
  struct Junction {
    int x, y;
    std::uint8_t ch;
  };
  // Points where the borders of neighbouring windows meet. They are taken from the window table,
  // so they follow its layout, and are drawn after all six frames so that no frame overwrites
  // them.
  const std::array<Junction, 9> junctions = {{
      {t[1].left, t[1].bottom, 204},
      {t[1].right, t[1].top, 203},
      {t[1].right, t[1].bottom, 206},
      {t[2].right, t[1].bottom, 185},
      {t[3].left, t[3].bottom, 204},
      {t[3].right, t[3].bottom, 202},
      {t[4].right, t[3].bottom, 185},
      {t[6].left, t[6].top, 203},
      {t[6].left, t[6].bottom, 202},
  }};
  // The junction coordinates count from the corner of the screen, so the window must be the full
  // screen before gotoXY uses them.
  m.setWindow(1, 1, pc::kCols, pc::kRows);
  for (const auto& j : junctions) {
    m.gotoXY(j.x, j.y);
    m.putGlyph(j.ch);
  }
}

void WAITTAB(ExamRun& r) {
  WRITEWIN(r, r.win, 5, true, "Finished, Press TAB to exit the program");
  // A key waiting is read at once; otherwise the machine blocks until one arrives.
  while (r.pc.readKey() != pc::key::kTab) OPTBEEP(r);
}

int runLexidril(pc::Machine& m) { return runLexidrilWith(m, openProgressStoreFor); }

int runLexidrilWith(pc::Machine& m, const StoreOpener& openStore) {
  // The run's state is local to this function, so each call starts with fresh options and an empty
  // store.
  return pc::runProgram(m, [&openStore](pc::Machine& pcm) {
    ExamRun r(pcm);
    r.openStore = openStore;
    r.SOUNDOFF = false;
    // MEMGUARD creates the record that SAVEDSCRN points to, so it has to come before SAVESCRN,
    // which in turn comes before anything of the program is on the screen.
    MEMGUARD(r);
    SAVESCRN(r, *r.SAVEDSCRN);
    r.pc.randomize();
    r.pc.setBreakCheck(false);
    GETFILEARG(r);
    GETSWITCHES(r);
    // The switches have been checked by now, so a bad one is refused even when only help was asked
    // for. Help returns before the exam screen is set up and needs no restore.
    if (r.opts.helpWanted) {
      HELPTEXT(r);
      return 0;
    }
    RESERVEWORDS(r);
    r.store.askable.assign(kStoreEntries, true);
    const int n = LOADVOC(r, r.opts.vocFile);
    EXAMSCREEN(r);
    // With --learn the exam asks the pairs due today, moved to the front of the word store; the
    // switches then order them. The listing shows the whole vocabulary.
    std::unique_ptr<Learning> learning;
    // Stays n without --learn, and also when /d is given, where no Learning is created.
    int asked = n;
    if (r.opts.learn && !r.opts.displayOnly) {
      learning = std::make_unique<Learning>(r, n);
      asked = learning->due();
      // The callback holds a reference to the local pointer, so it may be called only while this
      // function is running; RUNEXAM below does so.
      r.firstAnswer = [&learning](int k, Outcome o) { learning->answered(k, o); };
    }
    // The order decides what combined switches do: shuffling and sorting work on the pairs as
    // already swapped, and with both /r and /a the sort comes last, so the alphabetical order
    // wins.
    if (r.opts.swapLangs) SWAPLANGS(r);
    if (r.opts.randomOrder) SHUFFLEPAIRS(r, asked);
    if (r.opts.sortAlpha) SORTPAIRS(r, 1, asked);
    if (r.opts.displayOnly)
      LISTVOC(r, n);
    else
      RUNEXAM(r, asked, r.opts.exactMatch);
    // With nothing due, RUNEXAM has been called for 0 pairs, and the message about it is given
    // here.
    if (learning) {
      learning->finish();
      if (asked == 0) learning->nothingDue();
      learning->drawPicture();
    }
    WAITTAB(r);
    // The exam may have left a smaller window, so the full screen is set before the saved cursor
    // column and row are put back.
    r.pc.setWindow(1, 1, pc::kCols, pc::kRows);
    RESTSCRN(r, *r.SAVEDSCRN);
    // Written after the restore, which would otherwise overwrite it. A count of 1 gives "1 cloze
    // note", 3 gives "3 cloze notes", and 0 writes nothing.
    if (r.clozeSkipped > 0)
      r.pc.writeLn(std::to_string(r.clozeSkipped) + (r.clozeSkipped == 1 ? " cloze note" : " cloze notes") +
                   " of the file passed over (a cloze has no word and translation)");
    return 0;
  });
}

}  // namespace exam
