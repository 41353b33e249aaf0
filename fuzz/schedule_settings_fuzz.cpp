// The schedule and the last run's record read from any file: whatever is read is a schedule
// whose text reads back the same, with a time on the clock and, weekly, at least one day; and
// the task definition made from it is well formed as far as its elements go.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ansi_codec.h"
#include "base/app_ini_storage.h"
#include "base/backup_schedule.h"
#include "base/file_text.h"
#include "base/ini_document.h"
#include "base/schedule_settings.h"
#include "fuzz/fuzz_check.h"

namespace {

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The same bytes as a schedule's text, as days and as a time.
  if (auto schedule = bv::ParseScheduleText(bytes)) {
    BV_FUZZ_CHECK(bv::ParseScheduleText(bv::ScheduleText(*schedule)).has_value());
    BV_FUZZ_CHECK(bv::ScheduleText(*bv::ParseScheduleText(bv::ScheduleText(*schedule))) == bv::ScheduleText(*schedule));
  }
  if (auto days = bv::ParseScheduleDays(bytes)) BV_FUZZ_CHECK(*days != 0 && (*days & ~unsigned(bv::kEveryDay)) == 0);
  if (auto time = bv::ParseScheduleTime(bytes)) BV_FUZZ_CHECK(time->hour >= 0 && time->hour < 24 && time->minute >= 0 && time->minute < 60);

  bv::IniDocument doc = bv::IniDocument::FromText(bv::DecodeFileText(bytes, bv::Windows1252Codec()));
  bv::AppIniStorage storage(doc, "General");
  const bv::ScheduleSettings settings = bv::ReadScheduleSettings(storage);
  const bv::BackupSchedule& schedule = settings.schedule;
  BV_FUZZ_CHECK(schedule.hour >= 0 && schedule.hour < 24 && schedule.minute >= 0 && schedule.minute < 60);
  if (schedule.kind == bv::ScheduleKind::Weekly) BV_FUZZ_CHECK(schedule.days != 0);
  // Paths and names from the file go into the definition escaped: one of each element.
  const bv::TaskTarget target{settings.taskName, settings.taskName, settings.taskName, settings.taskName, settings.taskName};
  const std::string xml = bv::TaskDefinitionXml(schedule, target, {2026, 12, 18});
  BV_FUZZ_CHECK(Count(xml, "<Command>") == 1 && Count(xml, "<Arguments>") == 1 && Count(xml, "<Task ") == 1);
  BV_FUZZ_CHECK(Count(xml, "<") == Count(xml, ">"));
  return 0;
}
