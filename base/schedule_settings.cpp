/*
 * Moves the schedule between the settings file and ScheduleSettings, with both directions using
 * the same four keys.
 */
#include "base/schedule_settings.h"

namespace bv {

ScheduleSettings ReadScheduleSettings(const AppIniStorage& storage) {
  ScheduleSettings settings;
  settings.on = storage.ReadBool(kScheduleOnKey).value_or(false);
  // Text that does not parse leaves the default schedule in place.
  if (auto text = storage.ReadString(kScheduleKey))
    if (auto schedule = ParseScheduleText(*text)) settings.schedule = *schedule;
  // This must follow the parsed schedule, whose assignment replaces the whole struct, catchUp
  // included. A missing or unreadable switch counts as on.
  settings.schedule.catchUp = storage.ReadBool(kScheduleCatchUpKey).value_or(true);
  settings.taskName = storage.ReadString(kScheduleTaskKey).value_or(std::string());
  return settings;
}

void WriteScheduleSettings(AppIniStorage& storage, const ScheduleSettings& settings) {
  storage.WriteBool(kScheduleOnKey, settings.on);
  storage.WriteString(kScheduleKey, ScheduleText(settings.schedule));
  storage.WriteBool(kScheduleCatchUpKey, settings.schedule.catchUp);
  storage.WriteString(kScheduleTaskKey, settings.taskName);
}

}  // namespace bv
