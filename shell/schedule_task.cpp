/*
 * Turns a ScheduleChange into calls on the Task Scheduler and its answers into text for the user.
 * ApplyScheduleChange either removes a task or builds a definition and registers it, then clears
 * away one left under an earlier name. NextRunLine asks the scheduler for the state each time
 * instead of keeping a copy, and TaskFailureText words the TaskResult that the changes return.
 */
#include "shell/schedule_task.h"

#include <windows.h>

#include "base/path_text.h"
#include "shell/schedule_msg.h"
#include "win/program_path.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

namespace {

// The local date, handed to the task definition along with the schedule.
CalendarDay Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

}  // namespace

std::string DateTimeText(const SYSTEMTIME& time) {
    // Zeroed, so a format call that fails leaves an empty text instead of stray characters.
    wchar_t date[128] = {}, clock[128] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, 128);
    return Narrow(date) + " " + Narrow(clock);
}

TaskResult ApplyScheduleChange(const ScheduleChange& change) {
    if (!change.schedule) {
        // The Options tab passes the same name as backupName and previousTask when removing, so
        // the second removal below is then skipped.
        TaskResult result = RemoveBackupTask(change.backupName, change.replaceOthers);
        // The task registered under an earlier name goes too (only one of Brimvault's own).
        if ((result.answer == TaskAnswer::Done || result.answer == TaskAnswer::NotThere) && !change.previousTask.empty() &&
            change.previousTask != change.backupName) {
            // Passes false whatever replaceOthers says: the user's consent covered the task called
            // backupName, not this one.
            TaskResult previous = RemoveBackupTask(change.previousTask, false);
            // Removing either task counts as done: NotThere for the new name and Done for the old
            // one gives Done.
            if (previous.answer == TaskAnswer::Done) result = previous;
        }
        return result;
    }
    const std::string program = ProgramPath();
    TaskTarget target;
    target.program = program;
    target.settingsFile = change.settingsPath;
    target.workingFolder = WithTrailingSeparator(ExtractFileDir(program));
    target.userId = CurrentUserId();
    target.description = FormatMsg(LoadMsg(IDS_SCHEDULE_DESCRIPTION), {change.backupName, change.settingsPath});
    TaskResult result =
        RegisterBackupTask(change.backupName, TaskDefinitionXml(*change.schedule, target, Today()), change.replaceOthers);
    // The old task goes after the new one is registered, so a refused registration leaves the
    // earlier backup running. The answer returned stays that of the registration.
    if (result.answer == TaskAnswer::Done && !change.previousTask.empty() && change.previousTask != change.backupName)
        RemoveBackupTask(change.previousTask, false);
    return result;
}

std::string ScheduleChoiceText(const BackupSchedule& schedule) {
    const std::string time = ScheduleTimeText(schedule.hour, schedule.minute);
    switch (schedule.kind) {
    case ScheduleKind::Daily: return FormatMsg(LoadMsg(IDS_SCHEDULE_DAILY_TEXT), {time});
    case ScheduleKind::Weekly: {
        std::string days;
        // The day names must have consecutive string ids from Monday to Sunday. With days = 5 the
        // text is Monday, the joining text, then Wednesday.
        for (int i = 0; i < 7; ++i)
            if (schedule.days & (1u << i)) days += (days.empty() ? "" : LoadMsg(IDS_SCHEDULE_DAYS_JOIN)) + LoadMsg(IDS_DAY_MON + i);
        return FormatMsg(LoadMsg(IDS_SCHEDULE_WEEKLY_TEXT), {days, time});
    }
    case ScheduleKind::Logon: break;
    }
    return LoadMsg(IDS_SCHEDULE_LOGON_TEXT);
}

std::string NextRunLine(const std::string& taskName, const BackupSchedule& schedule) {
    TaskState state;
    TaskResult result = QueryBackupTask(taskName, state);
    // A failed query and a missing task both give the line for no task.
    if (result.answer != TaskAnswer::Done || !state.exists) return LoadMsg(IDS_SCHEDULE_OFF_LINE);
    std::string when;
    // A time from the scheduler wins; the kind matters just when there is none, as a logon has no
    // fixed hour.
    if (state.nextRun) when = DateTimeText(*state.nextRun);
    else if (schedule.kind == ScheduleKind::Logon) when = LoadMsg(IDS_SCHEDULE_NEXT_LOGON);
    else when = LoadMsg(IDS_SCHEDULE_NEXT_UNKNOWN);
    return FormatMsg(LoadMsg(IDS_SCHEDULE_NEXT_RUN), {when});
}

std::string TaskFailureText(const TaskResult& result, const std::string& taskName, bool removing) {
    switch (result.answer) {
    case TaskAnswer::Unavailable: return FormatMsg(LoadMsg(IDS_SCHEDULE_UNAVAILABLE), {result.detail});
    case TaskAnswer::Refused:
        // The removing flag changes the wording of a refusal and nothing else.
        return FormatMsg(LoadMsg(removing ? IDS_SCHEDULE_REMOVE_FAILED : IDS_SCHEDULE_REFUSED), {taskName, result.detail});
    case TaskAnswer::NotOurs: return FormatMsg(LoadMsg(IDS_SCHEDULE_NOT_OURS), {taskName});
    case TaskAnswer::NotThere: return FormatMsg(LoadMsg(IDS_SCHEDULE_NONE), {taskName});
    case TaskAnswer::Done: break;
    }
    return {};
}

}  // namespace bv
