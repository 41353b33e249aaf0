/*
 * Checks which backup sets the retention rules keep, and for what reason. SetAt turns a short date
 * text into a set and Rules fills in the counts; Verdicts hands them to JudgeSets and shortens the
 * resulting masks to one letter per set. Tests that need the reason, or an order number of their
 * own, call JudgeSets directly and look at the bits. The present moment is fixed at kNow, so the
 * day, week and month limits give the same result whenever the tests run.
 */
#include "base/retention_rule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bv {
namespace {

// "2026-12-17 09:30", or "?" for a date that could not be read; "*" after it: the set just made.
SetToJudge SetAt(const std::string& text, std::int64_t order) {
  SetToJudge set;
  set.order = order;
  // The star is read before the early return and stays in the text: sscanf stops after the
  // minutes, so "2026-12-17 10:00*" still gives its five numbers.
  set.justMade = !text.empty() && text.back() == '*';
  // The date stays unset here, which is how JudgeSets is told that it could not be read.
  if (text.rfind("?", 0) == 0) return set;
  LocalDateTime date;
  // A mistyped date marks the test as failed but does not stop it, since ADD_FAILURE is not fatal.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &date.year, &date.month, &date.day, &date.hour, &date.minute) != 5)
    ADD_FAILURE() << "bad date in test: " << text;
  set.date = date;
  return set;
}

// A Thursday, at noon.
const LocalDateTime kNow{2026, 12, 17, 12, 0, 0, 0};

// "K" for each set that stays, "-" for each that goes.
std::string Verdicts(const std::vector<std::string>& dates, const RetentionRules& rules,
                     const LocalDateTime& now = kNow) {
  std::vector<SetToJudge> sets;
  // The position in the list is also the order number, so of two equal dates the later one in the
  // list counts as newer.
  for (std::size_t i = 0; i < dates.size(); ++i) sets.push_back(SetAt(dates[i], std::int64_t(i)));
  std::string verdicts;
  for (unsigned keep : JudgeSets(sets, rules, now)) verdicts += keep ? 'K' : '-';
  return verdicts;
}

// keepAll has to be cleared because a default RetentionRules keeps everything. A count of 0 turns
// its rule off.
RetentionRules Rules(int last, int daily = 0, int weekly = 0, int monthly = 0) {
  RetentionRules rules;
  rules.keepAll = false;
  rules.last = last;
  rules.daily = daily;
  rules.weekly = weekly;
  rules.monthly = monthly;
  return rules;
}

// Each calendar rule covers a window ending with the current period and keeps the newest set of
// each period in it. Periods without a set use up the window too: 8 days from 12-17 reach back to
// 12-10 although 12-11 to 12-14 are empty. Four weeks start on 12-14, 12-07, 11-30 and 11-23, so
// 11-29 stays and 11-20 goes until a fifth week is added. The rules add up: a set stays if at
// least one of them keeps it.
TEST(RetentionRuleTest, WhichSetsStay) {
  const std::vector<std::string> fiveDays = {"2026-12-13 10:00", "2026-12-14 10:00", "2026-12-15 10:00",
                                             "2026-12-16 10:00", "2026-12-17 10:00"};
  // Two a day for three days, then older ones.
  const std::vector<std::string> twoADay = {"2026-12-17 08:00", "2026-12-17 10:00", "2026-12-16 08:00",
                                            "2026-12-16 20:00", "2026-12-15 09:00", "2026-12-15 07:00",
                                            "2026-12-10 09:00", "2026-11-30 09:00"};
  // Sundays and Mondays around week boundaries (weeks run Monday to Sunday).
  const std::vector<std::string> weeks = {"2026-12-14 09:00", "2026-12-13 09:00", "2026-12-12 09:00",
                                          "2026-12-07 09:00", "2026-12-06 09:00", "2026-11-29 09:00",
                                          "2026-11-20 09:00"};
  // The first and last of several months, across a new year.
  const std::vector<std::string> months = {"2026-12-01 09:00", "2026-11-30 09:00", "2026-11-01 09:00",
                                           "2026-10-31 09:00", "2026-01-15 09:00", "2025-12-31 09:00",
                                           "2025-12-01 09:00"};
  const struct {
    const char* what;
    const std::vector<std::string>& dates;
    RetentionRules rules;
    const char* expected;
  } cases[] = {
      {"keep all", fiveDays, RetentionRules{}, "KKKKK"},
      {"keep all, whatever the counts say", fiveDays, RetentionRules{true, 1, 0, 0, 0}, "KKKKK"},
      {"last 3", fiveDays, Rules(3), "--KKK"},
      {"last 1", fiveDays, Rules(1), "----K"},
      {"last 5 of 5", fiveDays, Rules(5), "KKKKK"},
      {"last 999 of 5", fiveDays, Rules(999), "KKKKK"},
      {"last 2, order given in any order", twoADay, Rules(2), "KK------"},
      {"one a day for 3 days: the newest of each day", twoADay, Rules(0, 3), "-K-KK---"},
      {"one a day for 1 day: today only", twoADay, Rules(0, 1), "-K------"},
      {"one a day for 8 days reaches 12-10", twoADay, Rules(0, 8), "-K-KK-K-"},
      {"one a day for 18 days reaches 11-30", twoADay, Rules(0, 18), "-K-KK-KK"},
      {"one a week for 1 week: this week (from Monday 12-14)", weeks, Rules(0, 0, 1), "K------"},
      {"one a week for 2 weeks: Sunday 12-13 ends the week before", weeks, Rules(0, 0, 2), "KK-----"},
      {"one a week for 4 weeks", weeks, Rules(0, 0, 4), "KK--KK-"},
      {"one a week for 5 weeks", weeks, Rules(0, 0, 5), "KK--KKK"},
      {"one a month for 1 month", months, Rules(0, 0, 0, 1), "K------"},
      {"one a month for 2 months", months, Rules(0, 0, 0, 2), "KK-----"},
      {"one a month for 3 months", months, Rules(0, 0, 0, 3), "KK-K---"},
      {"one a month for 12 months: January 2026 but not December 2025", months, Rules(0, 0, 0, 12), "KK-KK--"},
      {"one a month for 13 months", months, Rules(0, 0, 0, 13), "KK-KKK-"},
      {"last 1 and one a day for 3 days", twoADay, Rules(1, 3), "-K-KK---"},
      {"last 3 and one a day for 2 days", twoADay, Rules(3, 2), "KK-K----"},
      {"last 1, daily 2, weekly 3, monthly 2", twoADay, Rules(1, 2, 3, 2), "-K-K--KK"},
      {"last 2, monthly 2", months, Rules(2, 0, 0, 2), "KK-----"},
      {"last 1, weekly 2, monthly 3", weeks, Rules(1, 0, 2, 3), "KK---K-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Verdicts(c.dates, c.rules), c.expected) << c.what;
}

// With one a day for 3 days the window starts at 2026-12-15, so no set of early 2025 falls in it;
// the one of 2025-03-01 stays only as the newest.
TEST(RetentionRuleTest, TheNewestSetStaysWhateverTheRulesSay) {
  const std::vector<std::string> old = {"2025-01-01 10:00", "2025-02-01 10:00", "2025-03-01 10:00"};
  const struct {
    RetentionRules rules;
    const char* expected;
  } cases[] = {
      {Rules(0, 3), "--K"},         // every set older than the calendar rules reach
      {Rules(0, 0, 2, 1), "--K"},
      {Rules(0), "--K"},
  };
  for (const auto& c : cases) EXPECT_EQ(Verdicts(old, c.rules), c.expected);

  // The set just made stays even when it is not the newest by date (equal dates, older order).
  std::vector<SetToJudge> sets = {SetAt("2026-12-17 10:00*", 1), SetAt("2026-12-17 10:00", 2)};
  std::vector<unsigned> keep = JudgeSets(sets, Rules(0), kNow);
  EXPECT_TRUE(keep[0] & kKeptAsNewest);
  EXPECT_TRUE(keep[1] & kKeptAsNewest);  // the newest by date and order
  // No set is marked as just made now. The two equal dates are told apart by order 3 against 2, so
  // the single place of "last 1" and the newest bit both go to the third set.
  sets = {SetAt("2026-12-16 10:00", 1), SetAt("2026-12-17 10:00", 2), SetAt("2026-12-17 10:00", 3)};
  keep = JudgeSets(sets, Rules(1), kNow);
  EXPECT_EQ(keep[0], 0u);
  EXPECT_EQ(keep[1], 0u);
  EXPECT_EQ(keep[2], unsigned(kKeptByLast | kKeptAsNewest));
}

// An unreadable set stays without taking a place: "last 2" still reaches 12-17 and 12-16 past both
// of them.
TEST(RetentionRuleTest, DamagedDatesAreNeverRemovedAndCountForNoRule) {
  const std::vector<std::string> dates = {"?", "2026-12-15 10:00", "?", "2026-12-16 10:00", "2026-12-17 10:00"};
  EXPECT_EQ(Verdicts(dates, Rules(1)), "K-K-K");
  EXPECT_EQ(Verdicts(dates, Rules(2)), "K-KKK");
  EXPECT_EQ(Verdicts({"?", "?"}, Rules(1)), "KK");
  std::vector<SetToJudge> sets = {SetAt("?", 0)};
  // Even as the only set it gets just the undated bit, not the newest one.
  EXPECT_EQ(JudgeSets(sets, Rules(1), kNow)[0], unsigned(kKeptUndated));
}

// Were the 2027 set counted, "last 3" would keep only 12-17 and 12-16 beside it; 12-15 stays too
// because future sets stand outside the counts.
TEST(RetentionRuleTest, ASetDatedInTheFutureStaysAndPushesNothingOut) {
  // The clock was set back: a set of next year, then sets made since.
  const std::vector<std::string> dates = {"2027-06-01 10:00", "2026-12-14 10:00", "2026-12-15 10:00",
                                          "2026-12-16 10:00", "2026-12-17 10:00*"};
  EXPECT_EQ(Verdicts(dates, Rules(1)), "K---K");
  EXPECT_EQ(Verdicts(dates, Rules(3)), "K-KKK");
  EXPECT_EQ(Verdicts(dates, Rules(0, 2)), "K--KK");
  EXPECT_EQ(Verdicts(dates, Rules(0, 0, 0, 1)), "K---K");
  // Later the same day counts as the future too.
  EXPECT_EQ(Verdicts({"2026-12-17 13:00", "2026-12-17 11:00", "2026-12-17 10:00"}, Rules(1)), "KK-");
  std::vector<SetToJudge> sets = {SetAt("2027-06-01 10:00", 0)};
  EXPECT_EQ(JudgeSets(sets, Rules(1), kNow)[0], unsigned(kKeptAsFuture));
}

// The counts stand for one set, two days, one week and two months. 12-16 has only the daily bit
// because 12-17 is newer in the same week and month; 11-02 is the newest of November; October lies
// outside the two months.
TEST(RetentionRuleTest, WhyEachSetStays) {
  std::vector<SetToJudge> sets = {SetAt("2026-12-17 10:00", 3), SetAt("2026-12-16 10:00", 2),
                                  SetAt("2026-11-02 10:00", 1), SetAt("2026-10-02 10:00", 0)};
  std::vector<unsigned> keep = JudgeSets(sets, Rules(1, 2, 1, 2), kNow);
  EXPECT_EQ(keep[0], unsigned(kKeptByLast | kKeptByDaily | kKeptByWeekly | kKeptByMonthly | kKeptAsNewest));
  EXPECT_EQ(keep[1], unsigned(kKeptByDaily));
  EXPECT_EQ(keep[2], unsigned(kKeptByMonthly));
  EXPECT_EQ(keep[3], 0u);
  EXPECT_TRUE(JudgeSets({}, Rules(1), kNow).empty());
}

}  // namespace
}  // namespace bv
