// The exam loop (ask, second try, translation beside the word, percentages), the rounds of
// missed pairs, and the listing.
#include <string>
#include <utility>
#include <vector>

#include "exam/exam.h"
#include "common/textutil.h"

namespace exam {

using namespace textwin;

// whole must not be 0; RUNEXAM gets here only after asking a pair that its total has counted.
// Adding whole before dividing by twice whole rounds a half up: 23 of 80 gives 46080 / 160 = 288,
// shown as 28.8.
Str formatPercent(int part, int whole) {
  // In tenths of a percent, from the integers themselves: a binary fraction such as 28.75 may
  // fall just short of its half and round down.
  const long long tenths = (2000LL * part + whole) / (2LL * whole);
  return common::LPADFN(7, std::to_string(tenths / 10)) + "." + std::to_string(tenths % 10);
}

void WRONGSOUND(ExamRun& r) {
  if (r.SOUNDOFF) return;
  r.pc.sound(300);
  r.pc.delay(200);
  r.pc.sound(200);
  r.pc.delay(200);
  r.pc.noSound();
}

// Element 0 of each word list goes to windows 1 and 2; the pairs start at 1. RUNEXAM writes its
// percentages in rows 2 and 3, below this total.
void SHOWTOTAL(ExamRun& r, int count) {
  WRITEWIN(r, r.win, 1, true, r.store.firstWords[0]);
  WRITEWIN(r, r.win, 2, true, r.store.secondWords[0]);
  SELECTWIN(r, r.win, 6);
  r.pc.gotoXY(1, 1);
  r.pc.write("Total words:" + common::LPADFN(5, std::to_string(count)));
}

Outcome ASKPAIR(ExamRun& r, int k, bool exact, Str& recall) {
  const auto& s = r.store;
  const int fullRows = r.win.height(4) - 1;  // bottom - top - 2 of window 4
  WRITEWIN(r, r.win, 3, true, s.firstWords[k]);
  if (r.win.WINTABLE[4].used >= fullRows) WRITEWIN(r, r.win, 4, true, "");
  Str answer;
  int tries = 0;
  bool ok;
  for (;;) {
    bool aborted;
    EDITWIN(r, r.win, 5, "Translate: ", recall, answer, aborted, kWordMax);
    recall = answer;
    if (aborted) return Outcome::kAbandoned;
    ok = MATCHANSWER(r, answer, s.secondWords[k], exact);
    if (ok) break;
    r.pc.setTextColour(pc::Colour::kRed);
    // tries counts the wrong answers: 1 after the first, which asks again, 2 after the second,
    // which ends the loop with ok false. A right answer with tries at 1 is therefore kRightSecond.
    if (++tries < 2) {
      WRONGSOUND(r);
      WRITEWIN(r, r.win, 5, true, "Wrong, try once more");
      STDCOLORS(r);
      continue;
    }
    WRONGSOUND(r);
    break;
  }
  STDCOLORS(r);
  if (r.win.WINTABLE[4].used >= fullRows) WRITEWIN(r, r.win, 4, false, "");
  Str shown = s.secondWords[k];
  if (!ok) {
    r.pc.setTextColour(pc::Colour::kWhite);
    shown = "* " + shown;
  }
  WRITEWIN(r, r.win, 4, true, shown);
  STDCOLORS(r);
  if (!ok) return Outcome::kWrong;
  return tries == 0 ? Outcome::kRightFirst : Outcome::kRightSecond;
}

// Each round asks only the pairs that were wrong at both tries in the round before: if 5 alone
// fails out of 2, 5 and 9, the next round asks 5. The rounds have no limit except abandoning.
bool MISSEDROUNDS(ExamRun& r, std::vector<int> missed, bool exact, Str& recall) {
  while (!missed.empty()) {
    WRITEWIN(r, r.win, 5, true, "Missed words again: " + std::to_string(missed.size()));
    std::vector<int> next;
    for (int k : missed) {
      const Outcome o = ASKPAIR(r, k, exact, recall);
      if (o == Outcome::kAbandoned) return false;
      if (o == Outcome::kWrong) next.push_back(k);
    }
    missed = std::move(next);
  }
  return true;
}

void RUNEXAM(ExamRun& r, int n, bool exact) {
  const auto& s = r.store;
  Str recall;
  int right = 0, wrong = 0;
  int c = 0;
  // Counted with the same test as the loop below, so the percentages are shares of the whole exam:
  // after one right answer out of 4 pairs, 25.0.
  for (int k = 1; k <= n; ++k) c += s.askable[k] ? 1 : 0;
  SHOWTOTAL(r, c);
  std::vector<int> missed;
  for (int k = 1; k <= n; ++k) {
    if (!s.askable[k]) continue;
    const Outcome o = ASKPAIR(r, k, exact, recall);
    // An abandoned pair is neither counted nor reported to firstAnswer, and the rounds of missed
    // pairs are skipped.
    if (o == Outcome::kAbandoned) return;
    if (o == Outcome::kWrong) {
      ++wrong;
      missed.push_back(k);
    } else {
      ++right;
    }
    if (r.firstAnswer) r.firstAnswer(k, o);
    SELECTWIN(r, r.win, 6);
    r.pc.gotoXY(1, 2);
    r.pc.write("Right:" + formatPercent(right, c) + " %");
    r.pc.gotoXY(1, 3);
    r.pc.write("Wrong:" + formatPercent(wrong, c) + " %");
  }
  if (r.opts.again || r.opts.learn) MISSEDROUNDS(r, std::move(missed), exact, recall);
}

void LISTVOC(ExamRun& r, int n) {
  const auto& s = r.store;
  SHOWTOTAL(r, n);
  const int P = r.win.WINTABLE[3].bottom - r.win.WINTABLE[3].top - 2;
  for (int i = 1; i <= n; ++i) {
    WRITEWIN(r, r.win, 3, true, s.firstWords[i]);
    WRITEWIN(r, r.win, 4, true, s.secondWords[i]);
    // With top 5 and bottom 20 a page is 13 pairs, so the listing stops after 13, 26 and so on,
    // even when that pair is the last.
    if (i % P == 0) {
      Str answer;
      bool aborted;
      // The prompt's Enter key looks the same whatever page the words have loaded.
      EDITWIN(r, r.win, 5, r.pc.codePage().fromPage437("To continue, press \xAE\xCD\xBC"), "", answer, aborted);
      if (aborted) return;
    }
  }
}

}  // namespace exam
