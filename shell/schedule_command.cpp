/*
 * Carries out the command that creates, changes or removes the scheduled backup and returns the
 * exit code. The settings are read first, then the task itself is changed, and the settings file
 * is brought in line after that, so a refused change leaves the stored schedule as it was. A
 * request without a schedule means removal. The code is 0 for success, 2 for a settings or task
 * failure and 4 for the answer NotOurs.
 */
#include "shell/schedule_command.h"

#include "base/app_ini_storage.h"
#include "base/file_io.h"
#include "base/ini_document.h"
#include "base/schedule_settings.h"
#include "shell/command_msg.h"
#include "shell/console_output.h"
#include "shell/main_msg.h"
#include "shell/schedule_msg.h"
#include "shell/schedule_task.h"
#include "shell/settings_store.h"
#include "win/program_path.h"
#include "win/string_table.h"

namespace bv {

int RunSchedule(const CommandRequest& request) {
    const std::string settingsPath = request.settingsFile.value_or(SettingsFilePath());
    const bool exists = FileExists(settingsPath);
    // Removal goes on without a settings file, while a new schedule needs one because the task's
    // arguments are built from its path.
    if (request.schedule && !exists) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_SCHEDULE_SETTINGS_MISSING), {settingsPath}));
        return 2;
    }
    IniDocument settings = IniDocument::Open(settingsPath);
    if (settings.LoadError()) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_SETTINGS_UNREADABLE), {settingsPath}));
        return 2;
    }
    AppIniStorage storage(settings, "General");
    ScheduleSettings stored = ReadScheduleSettings(storage);

    ScheduleChange change;
    change.settingsPath = settingsPath;
    change.backupName = storage.ReadString("Main\\eNameForSave.Text").value_or(LoadMsg(IDS_DEFAULT_BACKUP_NAME));
    // If the backup name was changed from A to B since the last schedule, B goes in as backupName
    // and A as previousTask.
    change.previousTask = stored.taskName;
    change.replaceOthers = request.replace;
    if (request.schedule) {
        change.schedule = *request.schedule;
        // The catch-up choice comes from the stored settings and replaces the one in the request.
        change.schedule->catchUp = stored.schedule.catchUp;
    }
    const TaskResult result = ApplyScheduleChange(change);
    switch (result.answer) {
    case TaskAnswer::NotOurs:
        WriteOutputLine(FormatMsg(LoadMsg(IDS_SCHEDULE_NOT_OURS_CMD), {change.backupName}));
        return 4;
    case TaskAnswer::Unavailable:
    case TaskAnswer::Refused:
        WriteOutputLine(TaskFailureText(result, change.backupName, !request.schedule));
        return 2;
    // A removal that finds no task still goes on, so a stored schedule marked as on gets switched
    // off.
    case TaskAnswer::NotThere:
    case TaskAnswer::Done: break;
    }

    const ScheduleSettings before = stored;
    stored.on = change.schedule.has_value();
    // On removal the stored schedule stays, and just the on mark and the task name change.
    if (change.schedule) stored.schedule = *change.schedule;
    stored.taskName = stored.on ? change.backupName : std::string();
    const bool changed = before.on != stored.on || before.taskName != stored.taskName ||
                         ScheduleText(before.schedule) != ScheduleText(stored.schedule);
    // Kept in the settings file, so the Options tab shows it; a file that is not there is not
    // made, and one that would not change is not written.
    if (exists && changed) {
        WriteScheduleSettings(storage, stored);
        (void)settings.Commit();
    }
    if (!change.schedule) {
        WriteOutputLine(FormatMsg(LoadMsg(result.answer == TaskAnswer::NotThere ? IDS_SCHEDULE_NONE : IDS_SCHEDULE_REMOVED),
                                  {change.backupName}));
        return 0;
    }
    WriteOutputLine(FormatMsg(LoadMsg(IDS_SCHEDULE_DONE), {change.backupName, ScheduleChoiceText(*change.schedule)}));
    WriteOutputLine(NextRunLine(change.backupName, *change.schedule));
    WriteOutputLine(FormatMsg(LoadMsg(IDS_SCHEDULE_COMMAND), {TaskCommand(ProgramPath()) + " " + TaskArguments(settingsPath)}));
    return 0;
}

}  // namespace bv
