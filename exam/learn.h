// --learn in the exam: the pairs due today taken out of the vocabulary, each first answer moving
// its pair by the Leitner rule and stored at once, what window 5 says when nothing is due, and the
// picture of the progress at the end.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exam/exam.h"
#include "exam/leitner.h"
#include "exam/progress.h"

namespace exam {

class Learning {
 public:
  // Opens the store in the machine's data folder (what went wrong, if anything, is written to
  // window 5), reads the progress of the askable pairs 1..n of the word store and of the pairs
  // past them (WORDSTORE::morePairs, words of at most 64 characters), and puts the pairs
  // due today in their place as pairs 1..due(): the longest overdue first, then those due today,
  // then the new ones, in the file's order among equals, at most kMaxPairs. Today is the
  // machine's local date; an answer stored with a later date counts as today's.
  Learning(ExamRun& r, int n);
  int due() const { return due_; }
  // The pair now at k of the word store was answered for the first time in this run: its new
  // box, dated the day of the answer, stored at once. A save that fails is kept and tried again
  // with each later answer (window 5 says why meanwhile).
  void answered(int k, Outcome o);
  // The end of the exam: the saves still waiting are tried once more; window 5 says how many
  // could not be stored and why.
  void finish();
  // Window 5: nothing is due, and the date the next pair is.
  void nothingDue();
  // The progress of the vocabulary as stored, in windows 3 and 4: how many pairs each box holds,
  // how many fall due today and on each of the next seven days; "Progress not kept" when there
  // is no store.
  void drawPicture();
  // A message as lines of at most `width` characters: broken at blanks, a longer word where the
  // line ends; its own line ends kept.
  static std::vector<std::string> wrapped(const std::string& text, int width);

  // The lines of the picture for windows `width` characters wide: pairs per box (new, 1..5),
  // then due on today (overdue included) and the next seven days.
  static std::vector<std::string> boxLines(const std::vector<int>& perBox, int width);
  static std::vector<std::string> dueLines(const std::vector<int>& perDay, leitner::Day today, int width);

 private:
  struct Entry {
    PairKey key;
    Str first, second;  // codes, as the word store holds them
    leitner::Progress progress;  // as this run left it
    leitner::Progress stored;    // as the store holds it
  };
  void say(const std::string& lines);
  PairKey keyOf(int k) const;
  leitner::Day today() const;  // the machine's local date now
  // Stores the pending answers in order; false at the first that fails (lastWhy_ says why).
  bool storePending();
  // Says what the store did on its own (a damaged file set aside), if anything.
  void noticed();

  ExamRun& r_;
  leitner::Day today_;
  std::unique_ptr<ProgressStore> store_;
  std::vector<Entry> entries_;
  std::map<PairKey, std::size_t> index_;
  std::vector<std::size_t> pending_;  // entries answered but not yet stored, oldest first
  std::string lastWhy_;
  std::string setAsideNote_;  // a store file set aside in this run: said again at the end
  int due_ = 0;
};

}  // namespace exam
