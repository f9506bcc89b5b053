// The Leitner rule of --learn: five boxes, each with its wait in days, and how an answer moves a
// pair between them. Pure: today's date comes in as a day number, never from the system.
#pragma once

#include <cstdint>

namespace exam::leitner {

// A calendar date (local, as the user's clock shows it).
struct Date {
  int year = 1970, month = 1, day = 1;
  bool operator==(const Date&) const = default;
};

// A date as a count of days since 1970-01-01 (negative before it), and back.
using Day = std::int64_t;
Day dayNumber(Date d);
Date dateOf(Day n);

inline constexpr int kNew = 0;    // a pair never asked
inline constexpr int kBoxes = 5;  // boxes 1..5

// The days a pair waits in box 1..5 after its answer: 1, 2, 4, 8, 16.
int waitDays(int box);

// A pair's progress: its box (kNew or 1..5) and the day of the answer that put it there.
struct Progress {
  int box = kNew;
  Day answered = 0;
  bool operator==(const Progress&) const = default;
};

enum class Answer { kRightFirst, kRightSecond, kWrong };

// The first answer of a run moves the pair: right at the first try one box up (a new pair to box
// 2, box 5 stays 5), wrong at both tries to box 1, right at the second try it stays in its box (a
// new pair to box 1). The wait then starts from today.
Progress afterAnswer(Progress p, Answer a, Day today);

// The day a pair falls due: a new pair is due on any day (the earliest day there is); any other
// on the day its box's wait has passed since its answer.
Day dueDay(const Progress& p);
inline bool isDue(const Progress& p, Day today) { return dueDay(p) <= today; }

}  // namespace exam::leitner
