/*
 * Starts a backup from what the window holds and shows how it went. StartBackup checks the inputs
 * one by one and returns at the first bad one, before the window changes state. It then hands
 * copies of the request and the retention rules to a background run, so the worker has no need to
 * read the window. The view's handlers and the closing step run on the window's thread, where the
 * reached folder lines are marked, the progress state is switched back and the result is shown.
 */
#include "shell/backup_tab.h"

#include <windows.h>
#include <commctrl.h>
#include <algorithm>

#include "base/backup_names.h"
#include "engine/backup_retention.h"
#include "engine/create_backup.h"
#include "engine/retention_msg.h"
#include "engine/path_checks.h"
#include "shell/background_run.h"
#include "shell/backup_msg.h"
#include "shell/backup_report.h"
#include "shell/list_lines.h"
#include "shell/main_window.h"
#include "shell/program_version.h"
#include "shell/resource.h"
#include "shell/retention_options.h"
#include "shell/file_limit_option.h"
#include "shell/encryption_options.h"
#include "shell/incremental_msg.h"
#include "shell/incremental_options.h"
#include "engine/faults_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/win_msg.h"

namespace bv {

int CompressionLevel(const std::string& text) {
    // A minus sign is not a digit, so "-3" gives 0, as does an empty text.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    // "7" stays 7 and "12" is held to 9. Three or more digits give 9 without being converted, so
    // std::stoi never meets a number too large for an int, which would make it throw.
    return text.size() > 2 ? 9 : std::min(std::stoi(text), 9);
}

FileLimitAnswer AskFileLimit(const std::string& folder, long long count, long long limit) {
    // The default limit keeps the question's own words; a raised one is named in it.
    std::string text = limit == kFileLimit
                           ? FormatMsg(LoadMsg(IDS_TOO_MANY_FILES), {folder, std::to_string(count)})
                           : FormatMsg(LoadMsg(IDS_TOO_MANY_FILES_RAISED), {folder, std::to_string(count), std::to_string(limit)});
    // MB_DEFBUTTON2 makes Retry the default button. An answer other than Abort or Retry counts as
    // Ignore.
    int answer = ShowMessageBox(text, LoadMsg(IDS_CAPTION_WARNING), MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer == IDABORT) return FileLimitAnswer::Abort;
    if (answer == IDRETRY) return FileLimitAnswer::Retry;
    return FileLimitAnswer::Ignore;
}

namespace {

// A value below the spin box's minimum becomes 0 at once.
void ChangeLevel(MainWindow& form) {
    // Should SetText raise EN_CHANGE again, the second call finds "0" and does nothing, so the
    // change does not loop.
    std::string text = form.Text(IDC_seCompressLevel);
    if (!text.empty() && text[0] == '-') form.SetText(IDC_seCompressLevel, "0");
}

// Each folder line the run reached now ends with a separator, as the index names it.
void MarkReachedLines(MainWindow& form, const RunResult& result) {
    // item.index is used as the line's position in the list box, so this relies on the lines
    // keeping the order they had when the request was filled. Items of other kinds are passed
    // over.
    for (const ItemReport& item : result.items)
        if (item.kind == ItemReport::Kind::Folder)
            SetListLine(form.Item(IDC_lbDirForSave), item.index, WithTrailingSeparator(item.source));
}

}  // namespace

// SwitchProgressState is a toggle here: it is called once before the start, then once more either
// when the run ends or when it could not start. A new early return must come before the first
// call, or the window would stay in its progress state.
void StartBackup(MainWindow& form) {
    std::string name = form.Text(IDC_eNameForSave);
    if (!IsUsableBackupName(name)) {
        // Such a name would make file names that cannot exist (or that open a device); say so
        // before anything is written.
        ShowMessage(MsgKind::Error, LoadMsg(IsDeviceName(name) ? IDS_DEVICE_BACKUP_NAME : IDS_BAD_BACKUP_NAME));
        return;
    }
    BackupRequest request;
    request.name = name;
    request.destination = form.Text(IDC_eDirDestinationSave);
    request.folders = ListLines(form.Item(IDC_lbDirForSave));
    request.keys = ListLines(form.Item(IDC_lbKeyForSave));
    request.exclusions = ListLines(form.Item(IDC_lbExcludeForSave));
    request.level = CompressionLevel(form.Text(IDC_seCompressLevel));
    request.comment = LoadMsg(IDS_ARCHIVE_COMMENT);
    request.programVersion = ProgramVersionOrNothing();
    request.settingsSource = "Brimvault";
    request.verify = form.Checked(IDC_cbVerifySave);
    // With neither folder nor key there is nothing to save, and the click is passed over without a
    // message.
    if (request.folders.empty() && request.keys.empty()) return;
    RetentionRules rules;
    // An engaged optional means failure here: it holds the label and value of the field that was
    // refused, and the message names both.
    if (auto wrong = RetentionRulesFromWindow(form, rules)) {
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_KEEP_BAD_CONTROL), {wrong->label, wrong->value}));
        return;
    }
    if (std::optional<long long> limit = FileLimitFromWindow(form)) {
        request.fileLimit = *limit;
    } else {
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_MAXFILES_BAD_CONTROL), {form.Text(IDC_seMaxFiles)}));
        return;
    }
    if (std::string wrongCount; !IncrementalChoiceFromWindow(form, request, wrongCount)) {
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_FULLEVERY_BAD_CONTROL), {wrongCount}));
        return;
    }
    // Asked last: every other answer is known good before the user types a password.
    if (!BackupPasswordFromWindow(form, request.password)) return;

    RunView view;
    view.status = ShowStatus;
    view.stepProgress = ShowStepProgress;
    view.totalProgress = ShowTotalProgress;
    // The limit is captured by value, as the question can come long after this function has
    // returned and `request` is gone.
    view.fileLimit = [limit = request.fileLimit](const std::string& folder, long long count) {
        return AskFileLimit(folder, count, limit);
    };
    form.SwitchProgressState();
    // The work owns its copies of request and rules, while the closing step keeps only a reference
    // to the form, which must therefore outlive the run.
    bool started = StartBackgroundRun([request, rules](const RunEvents& events) {
                                          return CreateBackupAndPrune(request, rules, events);
                                      },
                                      std::move(view), [&form](RunResult result) {
                                          MarkReachedLines(form, result);
                                          form.SwitchProgressState();
                                          ShowBackupResult(result);
                                      });
    // The start is refused while another run is going or when its message window cannot be made.
    // The closing step is then never called, so the state is switched back here.
    if (!started) form.SwitchProgressState();
}

void RegisterBackupTab(MainWindow& form) {
    form.OnCommand(IDC_btMakeSave, [&form](int code) { if (code == BN_CLICKED) StartBackup(form); });
    form.OnCommand(IDC_seCompressLevel, [&form](int code) { if (code == EN_CHANGE) ChangeLevel(form); });
}

}  // namespace bv
