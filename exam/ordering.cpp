// Reordering the word store: language exchange, shuffle and the alphabetical sort.
#include <algorithm>
#include <array>
#include <initializer_list>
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

const std::array<unsigned char, 256>& sortKeyTable() {
  static const auto kTable = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c + 32);
    auto map = [&](std::initializer_list<int> codes, int to) {
      for (int c : codes) t[c] = static_cast<unsigned char>(to);
    };
    map({143}, 123);
    map({142}, 124);
    map({153}, 125);
    map({144, 130, 138, 137, 136}, 'e');
    map({160, 133, 131, 146}, 'a');
    map({154, 163, 151, 129, 150}, 'u');
    map({162, 149}, 'o');
    map({128, 135}, 'c');
    map({152}, 'y');
    map({161, 141, 139}, 'i');
    map({164, 165}, 'n');
    return t;
  }();
  return kTable;
}

// SORTKEYFN(a) > SORTKEYFN(b), comparing the keys as short strings (unsigned codes from the left,
// a prefix is smaller). The keys are computed afresh, character by character, without storing them.
bool keyGreater(const Str& a, const Str& b) {
  const auto& t = sortKeyTable();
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

Str SORTKEYFN(const Str& word) {
  const auto& t = sortKeyTable();
  Str key = word;
  for (char& c : key) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
  return key;
}

void SORTPAIRS(ExamRun& r, int lo, int hi) {
  auto& s = r.store;
  // The smaller side is sorted by recursion, the larger by the loop: the depth stays below
  // log2(n) even for pairs already in order. Each range is partitioned exactly as described.
  while (hi > lo) {
    int i = lo, j = hi, step = -1;
    bool pivotLeft = true;
    while (j != i) {
      const bool greater = keyGreater(s.firstWords[i], s.firstWords[j]);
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
