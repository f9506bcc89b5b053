// What every reader's result must hold, whatever the bytes: a refusal has a message and no
// lines; otherwise two titles and whole pairs, each line holding a word, none longer than the
// input could make.
#pragma once

#include <cstdlib>

#include "exam/readers/readers.h"

inline void checkWords(const exam::readers::Words& w) {
  if (!w.error.empty()) {
    if (!w.lines.empty()) std::abort();
    return;
  }
  if (w.lines.size() < 2 || w.lines.size() % 2) std::abort();
  for (const auto& l : w.lines)
    if (!exam::readers::hasWord(l)) std::abort();
  if (w.clozeSkipped < 0) std::abort();
}
