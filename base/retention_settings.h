#pragma once
// The retention rules as the settings file keeps them (section General, the Options tab's
// controls) and the counts as typed. Without the keys the rules are "keep all".
#include <optional>
#include <string>
#include <string_view>

#include "base/app_ini_storage.h"
#include "base/retention_rule.h"

namespace bv {

inline constexpr std::string_view kKeepSomeKey = "Main\\rbKeepSome.Checked";
inline constexpr std::string_view kKeepLastKey = "Main\\seKeepLast.Value";
inline constexpr std::string_view kKeepDailyOnKey = "Main\\cbKeepDaily.Checked";
inline constexpr std::string_view kKeepDailyKey = "Main\\seKeepDaily.Value";
inline constexpr std::string_view kKeepWeeklyOnKey = "Main\\cbKeepWeekly.Checked";
inline constexpr std::string_view kKeepWeeklyKey = "Main\\seKeepWeekly.Value";
inline constexpr std::string_view kKeepMonthlyOnKey = "Main\\cbKeepMonthly.Checked";
inline constexpr std::string_view kKeepMonthlyKey = "Main\\seKeepMonthly.Value";

inline constexpr int kMostKept = 999;

// A count of sets, days, weeks or months: decimal digits only, 1 to 999.
std::optional<int> ParseRetentionCount(std::string_view text);

// What is wrong in the settings: the key and the value found there.
struct RetentionSettingError {
  std::string key;
  std::string value;
};

// The counts a run takes from elsewhere (the command line), over those of the settings.
struct RetentionCountsGiven {
  bool last = false, daily = false, weekly = false, monthly = false;
};

// The rules the settings hold. A "checked" key that is not a boolean, or a count that is
// missing, zero, negative, not a number or over 999 for a rule that is on, is an error (and
// `rules` is left as "keep all"). A count in `given` is not read (it stays 0), nor is the
// switch of its rule: what the run does not use cannot stop it.
std::optional<RetentionSettingError> ReadRetentionRules(const AppIniStorage& storage, RetentionRules& rules,
                                                        RetentionCountsGiven given = {});

}  // namespace bv
