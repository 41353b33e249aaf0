#pragma once
// Which backup sets of one name stay and which go, by the retention rules: keep the N newest,
// and the newest set of each of the last J days, S weeks (Monday to Sunday) and M months.
// A set kept by any rule stays. Portable: the caller reads the dates from the index files and
// removes the files.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/local_date_time.h"

namespace bv {

struct RetentionRules {
  bool keepAll = true;  // nothing is ever removed; the counts below are not used
  int last = 0;         // the N newest sets (1..999)
  int daily = 0;        // 0: rule off; else one a day for that many days, today counted
  int weekly = 0;       // one a week for that many weeks, this week counted
  int monthly = 0;      // one a month for that many months, this month counted
};

// What keeps a set, as bits; a set with none goes.
enum RetentionKeep : unsigned {
  kKeptByLast = 1u << 0,
  kKeptByDaily = 1u << 1,
  kKeptByWeekly = 1u << 2,
  kKeptByMonthly = 1u << 3,
  kKeptAsNewest = 1u << 4,     // the newest dated set (the one just made, when the caller says so)
  kKeptAsFuture = 1u << 5,     // dated after now (a clock set back): kept, and counts for no rule
  kKeptUndated = 1u << 6,      // its date could not be read: never removed
  kKeptByKeepAll = 1u << 7,
};

struct SetToJudge {
  std::optional<LocalDateTime> date;  // nothing: the index's date could not be read
  std::int64_t order = 0;             // breaks ties between equal dates: higher is newer
  bool justMade = false;              // the sound set of this run: never removed
};

// For each set, in the order given, the bits that keep it (0: it goes).
std::vector<unsigned> JudgeSets(const std::vector<SetToJudge>& sets, const RetentionRules& rules,
                                const LocalDateTime& now);

}  // namespace bv
