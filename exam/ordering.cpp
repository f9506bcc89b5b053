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

// Compares keys as short strings: unsigned codes from the left, a prefix is smaller.
bool keyGreater(const Str& a, const Str& b) {
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                      [](char x, char y) {
                                        return static_cast<unsigned char>(x) <
                                               static_cast<unsigned char>(y);
                                      });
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
  Str key = word;
  for (char& c : key) c = static_cast<char>(kTable[static_cast<unsigned char>(c)]);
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
      const bool greater = keyGreater(SORTKEYFN(s.firstWords[i]), SORTKEYFN(s.firstWords[j]));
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
