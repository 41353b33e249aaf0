/*
 * Marks each backup set with the reasons that keep it, as bits added by independent rules. Sets
 * without a date or dated after now get their bit at once and leave the contest; the others are
 * sorted newest first. The count rule and the calendar rules walk that order, so the first set met
 * in a period is its newest.
 */
#include "base/retention_rule.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/backup_names.h"

namespace bv {

namespace {

// Sorting loses the caller's order, so `position` leads back to the set's place in the result.
struct Dated {
  std::size_t position;
  double moment;  // days since 1899-12-30
  std::int64_t order;
};

bool Newer(const Dated& a, const Dated& b) {
  if (a.moment != b.moment) return a.moment > b.moment;
  return a.order > b.order;
}

// Plain division rounds towards zero; this rounds down, so -1 by 7 gives -1 and days before the
// start do not fall into week 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::int64_t DayOf(double moment) { return static_cast<std::int64_t>(std::floor(moment)); }

// 1899-12-30 was a Saturday: Monday starts each week.
std::int64_t WeekOf(double moment) { return FloorDiv(DayOf(moment) + 5, 7); }

// Neighbouring months differ by one even across a new year: December 2025 is 24311, January 2026
// is 24312.
std::int64_t MonthOf(const LocalDateTime& date) { return std::int64_t(date.year) * 12 + (date.month - 1); }

// Keeps the newest set of each period among the `count` periods ending with the present one.
void KeepOnePerPeriod(const std::vector<Dated>& newestFirst, const std::vector<std::int64_t>& periods,
                      std::int64_t present, int count, unsigned bit, std::vector<unsigned>& keep) {
  if (count <= 0) return;
  std::map<std::int64_t, bool> taken;
  for (std::size_t i = 0; i < newestFirst.size(); ++i) {
    const std::int64_t period = periods[i];
    // With count 3 and present 100, periods 98 to 100 pass. A period without a set keeps nothing,
    // and no older set takes its place.
    if (period > present || period <= present - count || taken[period]) continue;
    taken[period] = true;
    keep[newestFirst[i].position] |= bit;
  }
}

}  // namespace

std::vector<unsigned> JudgeSets(const std::vector<SetToJudge>& sets, const RetentionRules& rules,
                                const LocalDateTime& now) {
  std::vector<unsigned> keep(sets.size(), 0);
  const double present = DaysSince18991230(now);
  std::vector<Dated> dated;
  std::vector<LocalDateTime> dates;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (sets[i].justMade) keep[i] |= kKeptAsNewest;
    if (rules.keepAll) keep[i] |= kKeptByKeepAll;
    if (!sets[i].date) {
      keep[i] |= kKeptUndated;
      continue;
    }
    const double moment = DaysSince18991230(*sets[i].date);
    if (moment > present) {
      keep[i] |= kKeptAsFuture;
      continue;
    }
    dated.push_back({i, moment, sets[i].order});
  }
  std::stable_sort(dated.begin(), dated.end(), Newer);
  if (!dated.empty()) keep[dated.front().position] |= kKeptAsNewest;

  // A negative `last` is raised to 0; converted to unsigned as it is, it would keep every dated
  // set.
  for (std::size_t i = 0; i < dated.size() && i < std::size_t(std::max(rules.last, 0)); ++i)
    keep[dated[i].position] |= kKeptByLast;

  // These run parallel to `dated`, not to `sets`.
  std::vector<std::int64_t> days, weeks, months;
  for (const Dated& d : dated) {
    days.push_back(DayOf(d.moment));
    weeks.push_back(WeekOf(d.moment));
    months.push_back(MonthOf(*sets[d.position].date));
  }
  KeepOnePerPeriod(dated, days, DayOf(present), rules.daily, kKeptByDaily, keep);
  KeepOnePerPeriod(dated, weeks, WeekOf(present), rules.weekly, kKeptByWeekly, keep);
  KeepOnePerPeriod(dated, months, MonthOf(now), rules.monthly, kKeptByMonthly, keep);
  return keep;
}

}  // namespace bv
