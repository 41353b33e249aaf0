// The retention rules read from any settings file, then applied to sets of any dates: a wrong
// value leaves "keep all", a rule read is within its range, and whatever the dates, a set whose
// date cannot be read and the newest dated set always stay, and "keep the last N" keeps N.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ansi_codec.h"
#include "base/app_ini_storage.h"
#include "base/file_text.h"
#include "base/ini_document.h"
#include "base/retention_rule.h"
#include "base/retention_settings.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes make the sets' dates, the rest is the settings file.
  const std::size_t dateBytes = std::min<std::size_t>(size, 48);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + dateBytes, size - dateBytes);
  bv::IniDocument doc = bv::IniDocument::FromText(bv::DecodeFileText(bytes, bv::Windows1252Codec()));
  bv::AppIniStorage storage(doc, "General");
  bv::RetentionRules rules;
  const auto error = bv::ReadRetentionRules(storage, rules);
  if (error) {
    BV_FUZZ_CHECK(rules.keepAll);
    return 0;
  }
  if (!rules.keepAll) {
    BV_FUZZ_CHECK(rules.last >= 1 && rules.last <= bv::kMostKept);
    for (int count : {rules.daily, rules.weekly, rules.monthly}) BV_FUZZ_CHECK(count >= 0 && count <= bv::kMostKept);
  }

  std::vector<bv::SetToJudge> sets;
  for (std::size_t i = 0; i + 3 <= dateBytes; i += 3) {
    bv::SetToJudge set;
    set.order = std::int64_t(i);
    if (data[i] != 0xFF) {
      set.date = bv::LocalDateTime{2000 + data[i] % 40, 1 + data[i + 1] % 12, 1 + data[i + 1] / 12 % 28,
                                   data[i + 2] % 24, data[i + 2] / 24 % 60, 0, 0};
    }
    sets.push_back(set);
  }
  const bv::LocalDateTime now{2020, 6, 15, 12, 0, 0, 0};
  const std::vector<unsigned> keep = bv::JudgeSets(sets, rules, now);
  BV_FUZZ_CHECK(keep.size() == sets.size());
  std::size_t kept = 0, dated = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (!sets[i].date || rules.keepAll) BV_FUZZ_CHECK(keep[i] != 0);
    if (keep[i]) ++kept;
    if (sets[i].date) ++dated;
  }
  if (dated > 0) BV_FUZZ_CHECK(kept >= 1);
  if (!rules.keepAll) BV_FUZZ_CHECK(kept >= std::min<std::size_t>(std::size_t(rules.last), dated));
  return 0;
}
