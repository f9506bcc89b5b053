// The Leitner rule and the civil calendar it counts days on.
#include "exam/leitner.h"

#include <limits>

namespace exam::leitner {

// Days from civil dates in the proleptic Gregorian calendar, by eras of 400 years (146 097 days),
// with years starting in March so that the leap day ends the year.
Day dayNumber(Date d) {
  const std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (d.month + 9) % 12;  // March is 0
  const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date dateOf(Day n) {
  n += 719468;
  const std::int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  const std::int64_t doe = n - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int waitDays(int box) { return box < 1 ? 0 : 1 << ((box > kBoxes ? kBoxes : box) - 1); }

Progress afterAnswer(Progress p, Answer a, Day today) {
  switch (a) {
    case Answer::kRightFirst:
      p.box = p.box == kNew ? 2 : (p.box < kBoxes ? p.box + 1 : kBoxes);
      break;
    case Answer::kRightSecond:
      if (p.box == kNew) p.box = 1;
      break;
    case Answer::kWrong:
      p.box = 1;
      break;
  }
  p.answered = today;
  return p;
}

Day dueDay(const Progress& p) {
  if (p.box == kNew) return std::numeric_limits<Day>::min();
  return p.answered + waitDays(p.box);
}

}  // namespace exam::leitner
