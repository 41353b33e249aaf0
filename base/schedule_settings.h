#pragma once
// The schedule as the settings file keeps it (section Main): on or off, the choice, the
// catch-up, and the name of the task registered for it.
#include <string>
#include <string_view>

#include "base/app_ini_storage.h"
#include "base/backup_schedule.h"

namespace bv {

inline constexpr std::string_view kScheduleOnKey = "Main\\cbSchedule.Checked";
inline constexpr std::string_view kScheduleKey = "Main\\Schedule";
inline constexpr std::string_view kScheduleCatchUpKey = "Main\\cbScheduleCatchUp.Checked";
inline constexpr std::string_view kScheduleTaskKey = "Main\\ScheduleTask";

struct ScheduleSettings {
  bool on = false;
  BackupSchedule schedule;  // daily at 02:00 with catch-up unless the file says otherwise
  std::string taskName;     // the task registered last; empty when none
};

// Values missing or unreadable keep their start values.
ScheduleSettings ReadScheduleSettings(const AppIniStorage& storage);
void WriteScheduleSettings(AppIniStorage& storage, const ScheduleSettings& settings);

}  // namespace bv
