// The Leitner rule as a table: each answer from each box, the waits, due dates counted over month
// and year ends (leap years included), the calendar's day numbers both ways, and today as the
// local date of the user's time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "exam/leitner.h"
#include "platform/testing/scripted_host.h"

namespace {

using namespace exam::leitner;

Day day(int y, int m, int d) { return dayNumber({y, m, d}); }

struct MoveCase {
  int box;
  Answer answer;
  int after;
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, FirstAnswerOfARun) {
  const MoveCase& c = GetParam();
  const Day today = day(2026, 3, 14);
  const Progress p = afterAnswer({c.box, day(2026, 1, 2)}, c.answer, today);
  EXPECT_EQ(p.box, c.after);
  EXPECT_EQ(p.answered, today);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Moves,
    ::testing::Values(MoveCase{kNew, Answer::kRightFirst, 2}, MoveCase{kNew, Answer::kRightSecond, 1},
                      MoveCase{kNew, Answer::kWrong, 1}, MoveCase{1, Answer::kRightFirst, 2},
                      MoveCase{1, Answer::kRightSecond, 1}, MoveCase{1, Answer::kWrong, 1},
                      MoveCase{2, Answer::kRightFirst, 3}, MoveCase{2, Answer::kRightSecond, 2},
                      MoveCase{2, Answer::kWrong, 1}, MoveCase{3, Answer::kRightFirst, 4},
                      MoveCase{3, Answer::kRightSecond, 3}, MoveCase{3, Answer::kWrong, 1},
                      MoveCase{4, Answer::kRightFirst, 5}, MoveCase{4, Answer::kRightSecond, 4},
                      MoveCase{4, Answer::kWrong, 1}, MoveCase{5, Answer::kRightFirst, 5},
                      MoveCase{5, Answer::kRightSecond, 5}, MoveCase{5, Answer::kWrong, 1}));

TEST(Leitner, WaitsDoubleFromOneDayToSixteen) {
  EXPECT_EQ(waitDays(1), 1);
  EXPECT_EQ(waitDays(2), 2);
  EXPECT_EQ(waitDays(3), 4);
  EXPECT_EQ(waitDays(4), 8);
  EXPECT_EQ(waitDays(5), 16);
}

TEST(Leitner, ANewPairIsDueOnAnyDay) {
  for (Day d : {day(1970, 1, 1), day(2026, 3, 14), day(1900, 2, 28), day(2400, 12, 31)}) {
    EXPECT_TRUE(isDue(Progress{}, d));
  }
}

struct DueCase {
  int box;
  Date answered;
  Date due;  // the first day it is due
};

class DueDates : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueDates, DueFromTheDayItsWaitHasPassed) {
  const DueCase& c = GetParam();
  const Progress p{c.box, dayNumber(c.answered)};
  EXPECT_EQ(dateOf(dueDay(p)), c.due);
  EXPECT_FALSE(isDue(p, dayNumber(c.due) - 1));
  EXPECT_TRUE(isDue(p, dayNumber(c.due)));
  EXPECT_TRUE(isDue(p, dayNumber(c.due) + 40));
  EXPECT_FALSE(isDue(p, dayNumber(c.answered)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DueDates,
    ::testing::Values(DueCase{1, {2026, 1, 31}, {2026, 2, 1}},     // month end
                      DueCase{2, {2026, 2, 27}, {2026, 3, 1}},     // February of a common year
                      DueCase{2, {2028, 2, 27}, {2028, 2, 29}},    // and of a leap year
                      DueCase{3, {2026, 12, 30}, {2027, 1, 3}},    // year end
                      DueCase{4, {2026, 12, 24}, {2027, 1, 1}},
                      DueCase{5, {2026, 12, 20}, {2027, 1, 5}},
                      DueCase{5, {2100, 2, 20}, {2100, 3, 8}},     // 2100 is no leap year
                      DueCase{5, {2000, 2, 20}, {2000, 3, 7}},     // 2000 is one
                      DueCase{1, {1969, 12, 31}, {1970, 1, 1}}));  // before day 0

TEST(Calendar, DayNumbersRoundTripOverFourCenturies) {
  EXPECT_EQ(day(1970, 1, 1), 0);
  EXPECT_EQ(day(2000, 3, 1), 11017);
  Date expect{1899, 12, 31};
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (Day n = day(1900, 1, 1); n <= day(2300, 12, 31); ++n) {
    // The next date by hand: the day after `expect`.
    int last = kDays[expect.month - 1];
    if (expect.month == 2 && (expect.year % 4 == 0 && (expect.year % 100 != 0 || expect.year % 400 == 0))) last = 29;
    if (expect.day < last) {
      ++expect.day;
    } else if (expect.month < 12) {
      ++expect.month, expect.day = 1;
    } else {
      ++expect.year, expect.month = 1, expect.day = 1;
    }
    ASSERT_EQ(dateOf(n), expect) << n;
    ASSERT_EQ(dayNumber(expect), n);
  }
}

}  // namespace

namespace {

// Today is the local date: at one instant, a zone 14 hours ahead of UTC and one 12 hours behind
// it are on different days (26 hours apart: one or two days). The rule only ever sees these dates.
TEST(LocalDate, FollowsTheTimeZone) {
  pc::ScriptedHost host;
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  auto dayIn = [&](const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    const pc::CivilDate d = host.pc::Host::localDate();  // the real hosts' clock, not the script's
    return dayNumber({d.year, d.month, d.day});
  };
  const Day ahead = dayIn("UTC-14"), behind = dayIn("UTC+12");
  if (saved) ::setenv("TZ", before.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
  EXPECT_GE(ahead - behind, 1);
  EXPECT_LE(ahead - behind, 2);
  // A pair answered right in box 1 the day before in the zone behind is due there today, and
  // has been due for a day or two in the zone ahead.
  const Progress p = afterAnswer({1, 0}, Answer::kRightSecond, behind - 1);
  EXPECT_TRUE(isDue(p, behind));
  EXPECT_TRUE(isDue(p, ahead));
  EXPECT_FALSE(isDue(p, behind - 1));
}

}  // namespace
