/*
 * Ties the schedule controls of the window to a task of the Task Scheduler. The controls hold a
 * draft, while the shared ScheduleGroup's registered field holds what was last set or read from
 * the settings file. Applying turns the controls into a BackupSchedule, passes it through
 * ChangeTask to ApplyScheduleChange, and updates registered once that succeeds. Unticking the main
 * box takes the same path with no schedule. The next-run line and the saved settings are both
 * built from registered, so a draft that was not applied reaches neither.
 */
#include "shell/schedule_options.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "base/app_ini_storage.h"
#include "base/backup_names.h"
#include "base/schedule_settings.h"
#include "shell/backup_msg.h"
#include "shell/main_msg.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "shell/schedule_msg.h"
#include "shell/schedule_task.h"
#include "win/message_box.h"
#include "win/string_table.h"

namespace bv {

namespace {

// Monday first: the index of a box is its bit in BackupSchedule::days, so the order must not
// change.
constexpr int kDayBoxes[7] = {IDC_cbScheduleMon, IDC_cbScheduleTue, IDC_cbScheduleWed, IDC_cbScheduleThu,
                              IDC_cbScheduleFri, IDC_cbScheduleSat, IDC_cbScheduleSun};

// What follows the main tick box. That box itself is left out, or it could not be ticked again
// once it was off.
constexpr int kChoiceControls[] = {IDC_rbScheduleDaily, IDC_eScheduleDailyTime, IDC_rbScheduleWeekly,
                                   IDC_cbScheduleMon,   IDC_cbScheduleTue,      IDC_cbScheduleWed,
                                   IDC_cbScheduleThu,   IDC_cbScheduleFri,      IDC_cbScheduleSat,
                                   IDC_cbScheduleSun,   IDC_lScheduleWeeklyAt,  IDC_eScheduleWeeklyTime,
                                   IDC_rbScheduleLogon, IDC_cbScheduleCatchUp,  IDC_btScheduleApply};

struct ScheduleGroup {
    MainWindow& form;
    std::string settingsPath;
    // Changes on a restore from the settings file or after ChangeTask succeeds, not while the user
    // edits the controls.
    ScheduleSettings registered;  // what the Task Scheduler holds for this program, as last set
};

void EnableChoice(const ScheduleGroup& group) {
    const bool on = group.form.Checked(IDC_cbSchedule);
    for (int id : kChoiceControls) EnableWindow(group.form.Item(id), on);
}

// Fills the controls from a schedule. It does not touch the main tick box or the enabled state,
// which callers set apart.
void ShowSchedule(const ScheduleGroup& group, const BackupSchedule& schedule) {
    MainWindow& form = group.form;
    form.SetChecked(IDC_rbScheduleDaily, schedule.kind == ScheduleKind::Daily);
    form.SetChecked(IDC_rbScheduleWeekly, schedule.kind == ScheduleKind::Weekly);
    form.SetChecked(IDC_rbScheduleLogon, schedule.kind == ScheduleKind::Logon);
    const std::string time = ScheduleTimeText(schedule.hour, schedule.minute);
    // The time goes to the box of its own kind, and the other box keeps what it shows unless it is
    // empty. A weekly 21:30 leaves a daily box reading 02:00 alone; a logon schedule writes its
    // time to both.
    if (schedule.kind != ScheduleKind::Weekly || form.Text(IDC_eScheduleDailyTime).empty())
        form.SetText(IDC_eScheduleDailyTime, time);
    if (schedule.kind != ScheduleKind::Daily || form.Text(IDC_eScheduleWeeklyTime).empty())
        form.SetText(IDC_eScheduleWeeklyTime, time);
    // Bit i stands for box i: days = 5 (1 + 4) ticks Monday and Wednesday.
    for (int i = 0; i < 7; ++i) form.SetChecked(kDayBoxes[i], schedule.days & (1u << i));
    form.SetChecked(IDC_cbScheduleCatchUp, schedule.catchUp);
}

// Asks about the registered task, not the schedule being edited. Without a task name there is
// nothing to query, so the off line is shown.
void ShowNextRun(const ScheduleGroup& group) {
    group.form.SetText(IDC_lScheduleNext, group.registered.on && !group.registered.taskName.empty()
                                              ? NextRunLine(group.registered.taskName, group.registered.schedule)
                                              : LoadMsg(IDS_SCHEDULE_OFF_LINE));
}

// The schedule the group shows; a wrong time or no day is said, naming it, and gives none.
std::optional<BackupSchedule> ScheduleFromWindow(const ScheduleGroup& group) {
    MainWindow& form = group.form;
    BackupSchedule schedule;
    // Read before the kinds part ways, so a logon schedule carries it too.
    schedule.catchUp = form.Checked(IDC_cbScheduleCatchUp);
    int timeBox = IDC_eScheduleDailyTime;
    if (form.Checked(IDC_rbScheduleLogon)) {
        schedule.kind = ScheduleKind::Logon;
        // A logon schedule needs no time, so text left in the time boxes is not checked.
        return schedule;
    }
    if (form.Checked(IDC_rbScheduleWeekly)) {
        schedule.kind = ScheduleKind::Weekly;
        timeBox = IDC_eScheduleWeeklyTime;
        for (int i = 0; i < 7; ++i)
            if (form.Checked(kDayBoxes[i])) schedule.days |= 1u << i;
        if (!schedule.days) {
            ShowMessage(MsgKind::Error, LoadMsg(IDS_SCHEDULE_NO_DAY_CONTROL));
            return std::nullopt;
        }
    }
    // Checks just the box of the chosen kind; a wrong time in the other one does not block the
    // choice.
    const std::string text = form.Text(timeBox);
    std::optional<ClockTime> time = ParseScheduleTime(text);
    if (!time) {
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_SCHEDULE_BAD_TIME_CONTROL), {text}));
        SetFocus(form.Item(timeBox));
        return std::nullopt;
    }
    schedule.hour = time->hour;
    schedule.minute = time->minute;
    return schedule;
}

// Registers (or, with no schedule, removes) the task; a task of that name that Brimvault did
// not make is replaced only once the user says so. True when the Task Scheduler took it.
bool ChangeTask(ScheduleGroup& group, const std::optional<BackupSchedule>& schedule) {
    MainWindow& form = group.form;
    ScheduleChange change;
    change.settingsPath = group.settingsPath;
    // Removal goes by the registered name, since the name box may have been edited after the task
    // was made.
    change.backupName = schedule ? form.Text(IDC_eNameForSave) : group.registered.taskName;
    change.previousTask = group.registered.taskName;
    change.schedule = schedule;
    if (change.backupName.empty()) return true;  // nothing was registered
    if (schedule && !IsUsableBackupName(change.backupName)) {
        ShowMessage(MsgKind::Error, LoadMsg(IsDeviceName(change.backupName) ? IDS_DEVICE_BACKUP_NAME : IDS_BAD_BACKUP_NAME));
        return false;
    }
    // The calls to SwitchWaitState go in pairs around the scheduler work. The wait state is left
    // before the question or an error message is shown, and entered again for the second try.
    form.SwitchWaitState();
    TaskResult result = ApplyScheduleChange(change);
    form.SwitchWaitState();
    if (result.answer == TaskAnswer::NotOurs) {
        // A refusal here returns before registered is touched, so the group still describes the
        // earlier task.
        if (!Confirm(FormatMsg(LoadMsg(IDS_SCHEDULE_ASK_REPLACE), {change.backupName}))) return false;
        change.replaceOthers = true;
        form.SwitchWaitState();
        result = ApplyScheduleChange(change);
        form.SwitchWaitState();
    }
    // NotThere passes as success: a task already deleted elsewhere can then be unticked, and
    // registered is cleared below.
    if (result.answer != TaskAnswer::Done && result.answer != TaskAnswer::NotThere) {
        ShowMessage(MsgKind::Error, TaskFailureText(result, change.backupName, !schedule));
        return false;
    }
    // Set before the save that follows, because the saveStored callback writes registered to the
    // settings file.
    group.registered.on = schedule.has_value();
    // On removal the last schedule stays in registered, so it is stored and shown again although
    // the task is gone.
    if (schedule) group.registered.schedule = *schedule;
    group.registered.taskName = schedule ? change.backupName : std::string();
    // The task reads the settings file: it gets the lists and the choice shown now.
    form.CloseAndSave();
    return true;
}

void ApplyClicked(ScheduleGroup& group) {
    std::optional<BackupSchedule> schedule = ScheduleFromWindow(group);
    if (!schedule) return;
    // The result needs no check here: after a failure registered is unchanged, and the line below
    // shows the next run of the earlier task, if there was one.
    ChangeTask(group, schedule);
    ShowNextRun(group);
}

void OnOffClicked(ScheduleGroup& group) {
    EnableChoice(group);
    // Unticked: the task goes at once. Ticked: "Appliquer" registers the choice.
    if (group.form.Checked(IDC_cbSchedule) || !group.registered.on) return;
    // When the removal fails or is declined, the box is ticked again to match the task still
    // registered. The controls were greyed at the top, hence the second EnableChoice.
    if (!ChangeTask(group, std::nullopt)) group.form.SetChecked(IDC_cbSchedule, true);
    EnableChoice(group);
    ShowNextRun(group);
}

}  // namespace

void RegisterScheduleOptions(MainWindow& form, const std::string& settingsPath) {
    // The callbacks below share ownership of the group, which outlives this function through them.
    // It holds the form by reference, so the form must outlive the callbacks.
    auto group = std::make_shared<ScheduleGroup>(ScheduleGroup{form, settingsPath, {}});
    ShowSchedule(*group, BackupSchedule{});
    form.SetText(IDC_lScheduleNext, LoadMsg(IDS_SCHEDULE_OFF_LINE));
    EnableChoice(*group);
    // RestoreSettings runs this after the plain stored controls. registered is read first, since
    // the steps after it draw on it.
    form.restoreStored.push_back([group](const AppIniStorage& storage) {
        group->registered = ReadScheduleSettings(storage);
        group->form.SetChecked(IDC_cbSchedule, group->registered.on);
        ShowSchedule(*group, group->registered.schedule);
        EnableChoice(*group);
        ShowNextRun(*group);
    });
    // Stores registered rather than the controls, so an edited schedule that was not applied is
    // dropped on saving.
    form.saveStored.push_back([group](AppIniStorage& storage) { WriteScheduleSettings(storage, group->registered); });
    form.OnCommand(IDC_btScheduleApply, [group](int code) {
        if (code == BN_CLICKED) ApplyClicked(*group);
    });
    form.OnCommand(IDC_cbSchedule, [group](int code) {
        if (code == BN_CLICKED) OnOffClicked(*group);
    });
}

}  // namespace bv
