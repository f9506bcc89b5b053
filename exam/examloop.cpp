// The exam loop (ask, second try, translation beside the word, percentages) and the listing.
#include <cstdio>

#include "exam/exam.h"
#include "common/textutil.h"

namespace exam {

using namespace textwin;

Str formatPercent(int part, int whole) {
  // In tenths of a percent, from the integers themselves: a binary fraction such as 28.75 may
  // fall just short of its half and round down.
  const long long tenths = (2000LL * part + whole) / (2LL * whole);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%7lld.%lld", tenths / 10, tenths % 10);
  return buf;
}

void WRONGSOUND(ExamRun& r) {
  if (r.SOUNDOFF) return;
  r.pc.sound(300);
  r.pc.delay(200);
  r.pc.sound(200);
  r.pc.delay(200);
  r.pc.noSound();
}

void SHOWTOTAL(ExamRun& r, int count) {
  WRITEWIN(r, r.win, 1, true, r.store.firstWords[0]);
  WRITEWIN(r, r.win, 2, true, r.store.secondWords[0]);
  SELECTWIN(r, r.win, 6);
  r.pc.gotoXY(1, 1);
  r.pc.write("Total words:" + common::LPADFN(5, std::to_string(count)));
}

void RUNEXAM(ExamRun& r, int n, bool exact) {
  const auto& s = r.store;
  Str recall, answer;
  int right = 0, wrong = 0, tries = 0;
  int c = 0;
  for (int k = 1; k <= n; ++k) c += s.askable[k] ? 1 : 0;
  SHOWTOTAL(r, c);
  const int fullRows = r.win.height(4) - 1;  // bottom - top - 2 of window 4
  for (int k = 1; k <= n; ++k) {
    if (!s.askable[k]) continue;
    WRITEWIN(r, r.win, 3, true, s.firstWords[k]);
    if (r.win.WINTABLE[4].used >= fullRows) WRITEWIN(r, r.win, 4, true, "");
    bool ok;
    for (;;) {
      bool aborted;
      EDITWIN(r, r.win, 5, "Translate: ", recall, answer, aborted, kWordMax);
      recall = answer;
      if (aborted) return;
      ok = MATCHANSWER(r, answer, s.secondWords[k], exact);
      if (ok) {
        ++right;
        break;
      }
      r.pc.setTextColour(pc::Colour::kRed);
      if (++tries < 2) {
        WRONGSOUND(r);
        WRITEWIN(r, r.win, 5, true, "Wrong, try once more");
        STDCOLORS(r);
        continue;
      }
      WRONGSOUND(r);
      ++wrong;
      break;
    }
    tries = 0;
    STDCOLORS(r);
    if (r.win.WINTABLE[4].used >= fullRows) WRITEWIN(r, r.win, 4, false, "");
    Str shown = s.secondWords[k];
    if (!ok) {
      r.pc.setTextColour(pc::Colour::kWhite);
      shown = "* " + shown;
    }
    WRITEWIN(r, r.win, 4, true, shown);
    STDCOLORS(r);
    SELECTWIN(r, r.win, 6);
    r.pc.gotoXY(1, 2);
    r.pc.write("Right:" + formatPercent(right, c) + " %");
    r.pc.gotoXY(1, 3);
    r.pc.write("Wrong:" + formatPercent(wrong, c) + " %");
  }
}

void LISTVOC(ExamRun& r, int n) {
  const auto& s = r.store;
  SHOWTOTAL(r, n);
  const int P = r.win.WINTABLE[3].bottom - r.win.WINTABLE[3].top - 2;
  for (int i = 1; i <= n; ++i) {
    WRITEWIN(r, r.win, 3, true, s.firstWords[i]);
    WRITEWIN(r, r.win, 4, true, s.secondWords[i]);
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
