/*
 * Turns stored setting texts into retention rules, or reports the first key whose text does not
 * fit. The main switch is read first, and when it is off no count is looked at. Otherwise the
 * counts gather in a working copy, which reaches the caller only once all the needed keys have
 * been read.
 */
#include "base/retention_settings.h"

namespace bv {

std::optional<int> ParseRetentionCount(std::string_view text) {
  // With at most three digits `value` cannot pass 999, so the sum below cannot overflow.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMostKept) return std::nullopt;
  return value;
}

namespace {

// False when the key holds something that is not a boolean; a missing key is off.
bool ReadSwitch(const AppIniStorage& storage, std::string_view key, bool& on,
                std::optional<RetentionSettingError>& error) {
  on = false;
  std::optional<std::string> text = storage.ReadString(key);
  if (!text) return true;
  std::optional<bool> value = storage.ReadBool(key);
  // A missing key has already returned as off, so nothing here means a text that is no boolean.
  if (!value) {
    error = RetentionSettingError{std::string(key), *text};
    return false;
  }
  on = *value;
  return true;
}

bool ReadCount(const AppIniStorage& storage, std::string_view key, int& count,
               std::optional<RetentionSettingError>& error) {
  // A missing count reads as an empty text, which the parser refuses, so it is an error like a
  // malformed one.
  std::string text = storage.ReadString(key).value_or(std::string());
  std::optional<int> value = ParseRetentionCount(text);
  if (!value) {
    error = RetentionSettingError{std::string(key), text};
    return false;
  }
  count = *value;
  return true;
}

}  // namespace

std::optional<RetentionSettingError> ReadRetentionRules(const AppIniStorage& storage, RetentionRules& rules,
                                                        RetentionCountsGiven given) {
  // The defaults keep everything, so after an error the caller holds rules that remove nothing.
  rules = RetentionRules{};
  std::optional<RetentionSettingError> error;
  RetentionRules read;
  bool some = false;
  if (!ReadSwitch(storage, kKeepSomeKey, some, error)) return error;
  if (!some) return std::nullopt;
  read.keepAll = false;
  // This count has no switch of its own: once some sets may go, it must be stored unless it is
  // given.
  if (!given.last && !ReadCount(storage, kKeepLastKey, read.last, error)) return error;
  const struct {
    std::string_view onKey, countKey;
    int RetentionRules::*count;
    bool given;
  } calendar[] = {{kKeepDailyOnKey, kKeepDailyKey, &RetentionRules::daily, given.daily},
                  {kKeepWeeklyOnKey, kKeepWeeklyKey, &RetentionRules::weekly, given.weekly},
                  {kKeepMonthlyOnKey, kKeepMonthlyKey, &RetentionRules::monthly, given.monthly}};
  for (const auto& rule : calendar) {
    // A given count skips its switch as well, so a bad text under either key is no error; the
    // field stays 0 here.
    if (rule.given) continue;
    bool on = false;
    if (!ReadSwitch(storage, rule.onKey, on, error)) return error;
    if (on && !ReadCount(storage, rule.countKey, read.*rule.count, error)) return error;
  }
  rules = read;
  return std::nullopt;
}

}  // namespace bv
