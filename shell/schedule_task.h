#pragma once
// The scheduled backup of one settings file, as the Options tab and /schedule set it: the task
// Brimvault registers for it, the words that say the choice, and the next run.
#include <windows.h>

#include <optional>
#include <string>

#include "base/backup_schedule.h"
#include "shell/task_scheduler.h"

namespace bv {

struct ScheduleChange {
    std::string settingsPath;                // full path of the settings file the runs read
    std::string backupName;                  // the task's name
    std::optional<BackupSchedule> schedule;  // none: remove the task
    std::string previousTask;                // the task registered before, under another name perhaps
    bool replaceOthers = false;              // a task of that name not made by Brimvault may go
};

// Registers or removes the task. A task registered before under another name (the backup was
// renamed) is removed once the new one stands.
TaskResult ApplyScheduleChange(const ScheduleChange& change);

// "chaque jour à 02:00", "chaque semaine, le(s) lun, mer à 21:30", "à l'ouverture de session".
std::string ScheduleChoiceText(const BackupSchedule& schedule);

// "Prochaine exécution: 18/12/2026 02:00" as the Task Scheduler gives it back; the line for
// no task when there is none.
std::string NextRunLine(const std::string& taskName, const BackupSchedule& schedule);

// A local time as the user reads it, without seconds: "17/12/2026 02:00".
std::string DateTimeText(const SYSTEMTIME& time);

// The words of a failure of the Task Scheduler, naming the task.
std::string TaskFailureText(const TaskResult& result, const std::string& taskName, bool removing);

}  // namespace bv
