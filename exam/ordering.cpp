// Reordering the word store: language exchange, shuffle and the alphabetical sort.
#include <algorithm>
#include <array>
#include <utility>

#include "exam/exam.h"

namespace exam {

namespace {

void swapPairs(WORDSTORE& s, int a, int b) {
  std::swap(s.firstWords[a], s.firstWords[b]);
  std::swap(s.secondWords[a], s.secondWords[b]);
  bool t = s.askable[a];
  s.askable[a] = s.askable[b];
  s.askable[b] = t;
}

// SORTKEYFN(a) > SORTKEYFN(b), comparing the keys as short strings (unsigned codes from the left,
// a prefix is smaller). The keys are computed afresh, character by character, without storing them.
bool keyGreater(const Str& a, const Str& b, const std::array<std::uint8_t, 256>& t) {
  const std::size_t n = std::min(a.size(), b.size());
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  for (std::size_t i = 0; i < n; ++i) {
    if (pa[i] == pb[i]) continue;  // the same character has the same key
    const unsigned char ka = t[pa[i]], kb = t[pb[i]];
    if (ka != kb) return ka > kb;
  }
  return a.size() > b.size();
}

}  // namespace

void SWAPLANGS(ExamRun& r) {
  auto& s = r.store;
  s.spareWords = s.firstWords;
  s.firstWords = s.secondWords;
  s.secondWords = s.spareWords;
}

void SHUFFLEPAIRS(ExamRun& r, int n) {
  for (int i = 1; i <= n; ++i) swapPairs(r.store, i, r.pc.randomBelow(n) + 1);
}

Str SORTKEYFN(const Str& word, const pc::CodePage& page) {
  const auto& t = page.sortKeyTable();
  Str key = word;
  for (char& c : key) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
  return key;
}

void SORTPAIRS(ExamRun& r, int lo, int hi) {
  auto& s = r.store;
  const auto& keys = r.pc.codePage().sortKeyTable();
  // The smaller side is sorted by recursion, the larger by the loop: the depth stays below
  // log2(n) even for pairs already in order. Each range is partitioned exactly as described.
  while (hi > lo) {
    int i = lo, j = hi, step = -1;
    bool pivotLeft = true;
    while (j != i) {
      const bool greater = keyGreater(s.firstWords[i], s.firstWords[j], keys);
      if (greater == pivotLeft) {
        swapPairs(s, i, j);
        std::swap(i, j);
        step = -step;
        pivotLeft = !pivotLeft;
      }
      j += step;
    }
    if (i - lo < hi - i) {
      SORTPAIRS(r, lo, i - 1);
      lo = i + 1;
    } else {
      SORTPAIRS(r, i + 1, hi);
      hi = i - 1;
    }
  }
}

}  // namespace exam
