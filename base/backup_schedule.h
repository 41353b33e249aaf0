#pragma once
// When a backup runs on its own: every day at a time, on some days of the week at a time, or
// when the user logs on; and whether a run missed while the computer was off is made as soon
// as it can be. Portable: the texts of the command line and of the settings file, and the
// task definition the Task Scheduler is given.
#include <optional>
#include <string>
#include <string_view>

namespace bv {

enum class ScheduleKind { Daily, Weekly, Logon };

// Days of the week as bits, Monday first.
enum : unsigned { kMonday = 1, kSunday = 1u << 6, kEveryDay = 0x7F };

struct BackupSchedule {
  ScheduleKind kind = ScheduleKind::Daily;
  int hour = 2, minute = 0;   // daily and weekly
  unsigned days = 0;          // weekly: at least one
  bool catchUp = true;        // start a missed run when the computer is next available
};

struct ClockTime {
  int hour = 0, minute = 0;
};

// "HH:MM" or "H:MM", 24-hour clock: "02:00", "7:30", "23:59". "25:00", "7h", "12:5" are not.
std::optional<ClockTime> ParseScheduleTime(std::string_view text);
// "02:00".
std::string ScheduleTimeText(int hour, int minute);

// Days separated by commas, French or English, short or whole, any case: "lun,mer,ven",
// "mon,wed,fri", "Lundi,Friday". None, or one not a day: nullopt.
std::optional<unsigned> ParseScheduleDays(std::string_view text);
// "mon,wed,fri" (English short names, Monday first).
std::string ScheduleDaysText(unsigned days);

// The settings file's form of a schedule: "daily 02:00", "weekly mon,wed,fri 02:00", "logon".
std::string ScheduleText(const BackupSchedule& schedule);
// The kind, days and time of such a text (catchUp stays true); nullopt when it is not one.
std::optional<BackupSchedule> ParseScheduleText(std::string_view text);

// What the task starts, and as whom.
struct TaskTarget {
  std::string program;        // full path of Brimvault.exe
  std::string settingsFile;   // full path of the settings file the run reads
  std::string workingFolder;  // the program's folder
  std::string userId;         // DOMAIN\user the task runs as (when that user is logged on)
  std::string description;    // words shown in the Task Scheduler
};

struct CalendarDay {
  int year = 2000, month = 1, day = 1;
};

// The program the task starts, quoted: "C:\Program Files\Brimvault\Brimvault.exe".
std::string TaskCommand(const std::string& program);
// The arguments of the run the task starts: /backup /quiet /settings "<settings file>".
std::string TaskArguments(const std::string& settingsFile);

// The Task Scheduler 2.0 definition (XML) of the task: its trigger (time triggers start from
// `from` at the schedule's time, local time), a principal running as the user with an
// interactive token and the highest privileges, no second instance while one runs, the
// catch-up as "start when available", and the program with its arguments and folder.
// RegistrationInfo's Source says that Brimvault made the task.
std::string TaskDefinitionXml(const BackupSchedule& schedule, const TaskTarget& target, const CalendarDay& from);

// The Source written into every task Brimvault registers.
inline constexpr std::string_view kTaskSource = "Brimvault";
// True when a task's definition says Brimvault made it.
bool IsOwnTaskDefinition(std::string_view xml);

}  // namespace bv
