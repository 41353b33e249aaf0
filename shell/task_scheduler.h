#pragma once
// Brimvault's tasks in the Task Scheduler (its 2.0 interface, ITaskService), in the folder
// "\Brimvault", one task per backup name. A task of that name that Brimvault did not make is
// replaced or removed only when the caller says so.
#include <windows.h>

#include <optional>
#include <string>

namespace bv {

enum class TaskAnswer {
    Done,
    NotOurs,      // a task of that name stands there and Brimvault did not make it
    NotThere,     // removal: no such task (nothing to do)
    Unavailable,  // the Task Scheduler cannot be reached (detail: why)
    Refused,      // the Task Scheduler refused the definition or the removal (detail: why)
};

struct TaskResult {
    TaskAnswer answer = TaskAnswer::Done;
    std::string detail;
};

// DOMAIN\user of the user running the program.
std::string CurrentUserId();

// Registers (or replaces) the task `name` with the definition `xml`, to run as the current user
// with an interactive token. A task of that name that Brimvault did not make is replaced only
// with `replaceOthers`. Nothing stays half made: a folder made for it is removed again when
// the registration fails.
TaskResult RegisterBackupTask(const std::string& name, const std::string& xml, bool replaceOthers);

// Removes the task `name` (and the folder when it holds no other task).
TaskResult RemoveBackupTask(const std::string& name, bool removeOthers);

struct TaskState {
    bool exists = false;
    bool ours = false;
    std::optional<SYSTEMTIME> nextRun;  // local time, as the Task Scheduler gives it
};

// What the Task Scheduler holds under `name`.
TaskResult QueryBackupTask(const std::string& name, TaskState& state);

}  // namespace bv
