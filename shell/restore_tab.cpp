/*
 * Connects the Restore tab's controls to the work behind them: listing backup sets, deleting them,
 * restoring one whole or in part, and verifying one. Handlers find the set through the list's
 * selection and the folder box, which together give an index path. Restoring and verifying first
 * obtain the password, then work in the background while the window is in its progress state; the
 * completion handler shows the result and leaves that state. The window's state switches are
 * toggles, so each start needs exactly one matching second call.
 */
#include "shell/restore_tab.h"

#include <windows.h>

#include <chrono>

#include "base/elapsed_time.h"
#include "engine/backup_sets.h"
#include "engine/backup_log.h"
#include "engine/backup_restore.h"
#include "engine/restore_picked.h"
#include "shell/browse_msg.h"
#include "shell/browse_window.h"
#include "shell/encryption_options.h"
#include "shell/background_run.h"
#include "shell/program_version.h"
#include "shell/pick_folder.h"
#include "engine/recycle_bin.h"
#include "shell/backup_list.h"
#include "shell/main_msg.h"
#include "shell/main_window.h"
#include "shell/restore_report.h"
#include "shell/verify_report.h"
#include "engine/verify_set.h"
#include "shell/resource.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "engine/path_checks.h"
#include "win/text.h"

namespace bv {

namespace {

// Calls a busy-state switch now and again when the block ends, however it ends.
class BusyState {
public:
    using Switch = void (MainWindow::*)();
    // The same member function is called here and in the destructor, so it has to be a toggle: two
    // calls bring the window back to where it was. Copying is ruled out because a second
    // destructor would toggle once too often.
    BusyState(MainWindow& form, Switch toggle) : form_(form), toggle_(toggle) { (form_.*toggle_)(); }
    ~BusyState() { (form_.*toggle_)(); }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    MainWindow& form_;
    Switch toggle_;
};

class RestoreTab {
public:
    explicit RestoreTab(MainWindow& form) : form_(form) {}

    void Register() {
        form_.OnPageShown(1, [this] { tsRestoreShow(); });
        // Buttons can send other notifications under the same command number, so their handlers
        // act on BN_CLICKED alone; menu lines have no such codes and skip the test.
        form_.OnCommand(IDC_btSelectWhereSave, [this](int code) { if (code == BN_CLICKED) PickBackupFolder(); });
        form_.OnCommand(IDM_pmmiSaveRefresh, [this](int) { RefreshSetList(); });
        form_.OnCommand(IDM_pmmiDelSelectedSave, [this](int) { DeleteSelectedSet(); });
        form_.OnCommand(IDM_pmmiDelAllSave, [this](int) { DeleteAllSets(); });
        form_.OnListKey(IDC_lbSaveFound, [this](UINT key, bool ctrl) { return lbSaveFoundKey(key, ctrl); });
        form_.OnCommand(IDC_btRestoreSave, [this](int code) { if (code == BN_CLICKED) StartRestore(); });
        form_.OnCommand(IDC_btVerifySave, [this](int code) { if (code == BN_CLICKED) StartVerify(); });
        form_.OnCommand(IDM_pmmiVerifySave, [this](int) { StartVerify(); });
        form_.OnCommand(IDC_btBrowseSave, [this](int code) { if (code == BN_CLICKED) BrowseSelectedSet(); });
        form_.OnCommand(IDM_pmmiBrowseSave, [this](int) { BrowseSelectedSet(); });
        form_.OnCommand(IDC_cbUseCorbeille, [this](int code) { if (code == BN_CLICKED) SetRecyclePreference(); });
        // Setting a check box from code sends no BN_CLICKED, so the form is also given a function
        // that applies the box's present state.
        form_.applyRecyclePreference.push_back([this] { SetRecyclePreference(); });
    }

private:
    HWND List() const { return form_.Item(IDC_lbSaveFound); }
    std::string Folder() const { return form_.Text(IDC_eDirWhereSave); }
    int Selected() const { return int(SendMessageW(List(), LB_GETCURSEL, 0, 0)); }  // LB_ERR is -1

    void tsRestoreShow() { ListBackups(List(), Folder(), true); }

    void PickBackupFolder() {
        if (PickFolder(LoadMsg(IDS_PICK_BACKUP_FOLDER), form_.Item(IDC_eDirWhereSave), PickFolderOptions::Plain))
            ListBackups(List(), Folder(), false);
    }

    void RefreshSetList() {
        BusyState wait(form_, &MainWindow::SwitchWaitState);
        ListBackups(List(), Folder(), false);
    }

    void DeleteSelectedSet() {
        BusyState wait(form_, &MainWindow::SwitchWaitState);
        // The list is read again when DeleteBackup returns true; otherwise it is left as it
        // stands.
        if (DeleteBackup(Selected(), Folder(), true)) ListBackups(List(), Folder(), true);
    }

    void DeleteAllSets() {
        BusyState wait(form_, &MainWindow::SwitchWaitState);
        if (DeleteAllBackups(Folder())) ListBackups(List(), Folder(), true);
    }

    // The shortcuts of the list's popup menu: F5, Del, Ctrl+Del.
    bool lbSaveFoundKey(UINT key, bool ctrl) {
        // Ctrl+F5 is not taken and gives false, while Del is taken with and without Ctrl, which
        // decides between all sets and the selected one.
        if (key == VK_F5 && !ctrl) {
            RefreshSetList();
            return true;
        }
        if (key == VK_DELETE) {
            if (ctrl)
                DeleteAllSets();
            else
                DeleteSelectedSet();
            return true;
        }
        return false;
    }

    // The set's name and date, as its index gives them (the list adds the set's kind).
    std::string LineAt(int selected) const {
        const std::string line = BackupLineOf(IndexPathAt(selected, Folder()));
        if (!line.empty()) return line;
        // Reached when the index gives no line: the list's own text is used instead. An invalid
        // index makes LB_GETTEXTLEN return -1, which is raised to 0, so the buffer still has room
        // for the terminator; a text of 20 characters gets 21 places. Cutting at the first null
        // then drops the extra place.
        int length = int(SendMessageW(List(), LB_GETTEXTLEN, selected, 0));
        std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(List(), LB_GETTEXT, selected, LPARAM(text.data()));
        text.resize(wcslen(text.c_str()));
        return Narrow(text);
    }

    // The browse window of the selected set; what the user ticked and confirmed is restored on
    // the background run, with the progress and Cancel of a whole restore.
    void BrowseSelectedSet() {
        const int selected = Selected();
        const std::string indexPath = IndexPathAt(selected, Folder());
        if (indexPath.empty()) return;
        std::string password;
        // The password is obtained before the browse window opens, because BrowseSet takes it too.
        // A false answer from either call ends the action while nothing has been started.
        if (!SetPasswordFromWindow(form_, indexPath, LineAt(selected), password)) return;
        BrowseChoice choice;
        if (!BrowseSet(form_.Handle(), indexPath, LineAt(selected), choice, password)) return;
        PickedRestoreRequest request;
        request.indexPath = indexPath;
        request.password = password;
        request.picks = std::move(choice.picks);
        request.target = choice.target;
        request.whenExists = choice.whenExists;
        request.programVersion = ProgramVersionOrNothing();
        RunView view;
        view.status = ShowStatus;
        view.stepProgress = ShowStepProgress;
        view.totalProgress = ShowTotalProgress;
        // Entered before the start, so that the completion handler finds the progress state to
        // leave. The toggle is undone in one of two places: in that handler once the run has
        // ended, or below when StartBackgroundRun returns false.
        form_.SwitchProgressState();
        // The request is copied into the function, since this method returns while the run may
        // still be working and its local variables are then gone.
        bool started = StartBackgroundRun([request](const RunEvents& events) { return RestorePicked(request, events); },
                                          std::move(view), [this](RunResult result) {
                                              ShowPickedRestoreResult(result);
                                              form_.SwitchProgressState();
                                          });
        if (!started) form_.SwitchProgressState();
    }

    // A cancelled run says nothing. Without problems the files of all reported items are added up,
    // so items of 3 and 4 files are reported as 7. With 12 problems, ten lines and IDS_LIST_MORE
    // are shown. A failed run shows its lines as an error without the elapsed time, others as a
    // warning with it.
    static void ShowPickedRestoreResult(const RunResult& result) {
        if (result.outcome == RunOutcome::Cancelled) return;
        const std::string elapsed = ElapsedTimeText(std::chrono::milliseconds(static_cast<long long>(result.seconds * 1000)));
        if (result.problems.empty()) {
            long long files = 0;
            for (const ItemReport& item : result.items) files += item.files;
            ShowMessage(MsgKind::Information, FormatMsg(LoadMsg(IDS_BROWSE_DONE), {elapsed, std::to_string(files)}));
            return;
        }
        std::string lines;
        for (std::size_t i = 0; i < result.problems.size() && i < 10; ++i)
            lines += (i ? "\r\n" : "") + result.problems[i].item + ": " + ProblemText(result.problems[i]);
        if (result.problems.size() > 10) lines += "\r\n" + LoadMsg(IDS_LIST_MORE);
        if (result.outcome == RunOutcome::Failed) ShowMessage(MsgKind::Error, lines);
        else ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_BROWSE_DONE_WARNINGS), {elapsed, lines}));
    }

    void StartRestore() {
        int selected = Selected();
        std::string indexPath = IndexPathAt(selected, Folder());
        if (indexPath.empty()) return;
        const std::string line = LineAt(selected);

        RestoreRequest request;
        request.indexPath = indexPath;
        if (!SetPasswordFromWindow(form_, indexPath, line, request.password)) return;
        // Filled by position: the order of the boxes has to match the order of the option fields,
        // and swapping two would still compile. They are read before PlanRestore, so the question
        // and the run work from the same choices even if a box changes later.
        request.options = {form_.Checked(IDC_cbCleanDirBeforeRestore), form_.Checked(IDC_cbEraseFileOnRestore),
                           form_.Checked(IDC_cbCleanKeyBeforeRestore), form_.Checked(IDC_cbEraseKeyOnRestore)};
        // The user sees which folders and keys will be emptied before saying yes.
        RestorePlan plan = PlanRestore(request);
        if (!Confirm(RestoreConfirmationText(line, plan.emptied, plan.emptiedForGood))) return;

        request.programVersion = ProgramVersionOrNothing();

        // The restore works on its own thread; the window shows its progress, keeps Cancel
        // and refuses to close until the result is back, then says what happened.
        RunView view;
        view.status = ShowStatus;
        view.stepProgress = ShowStepProgress;
        view.totalProgress = ShowTotalProgress;
        view.fileSkipped = [this](const std::string& name) { ZipMasterExtractSkipped(name); };
        // Taken from the plan before the run, because the report needs it afterwards: 2 folders
        // and 0 keys count as something, and with none of either the elapsed time is left out.
        const bool something = plan.folders + plan.keys > 0;
        form_.SwitchProgressState();
        bool started = StartBackgroundRun([request](const RunEvents& events) { return RestoreSet(request, events); },
                                          std::move(view), [this, something](RunResult result) {
                                              ShowRestoreResult(result, something);
                                              form_.SwitchProgressState();
                                          });
        if (!started) form_.SwitchProgressState();
    }

    // Reads every archive and export of the selected set on the worker thread, under the
    // progress state, and says what it found.
    void StartVerify() {
        const std::string indexPath = IndexPathAt(Selected(), Folder());
        if (indexPath.empty()) return;
        std::string password;
        if (!SetPasswordFromWindow(form_, indexPath, LineAt(Selected()), password)) return;
        RunView view;
        view.status = ShowStatus;
        view.stepProgress = ShowStepProgress;
        view.totalProgress = ShowTotalProgress;
        form_.SwitchProgressState();
        // The flag is lowered for this run alone, so it has to be raised again on both ways out:
        // in the completion handler and when the start fails. Missing one would leave later
        // restores with the lowered flag, as they do not set it themselves.
        form_.cancelNeedsConfirmation = false;
        bool started = StartBackgroundRun([indexPath, password](const RunEvents& events) { return VerifySet(indexPath, events, password); },
                                          std::move(view), [this](RunResult result) {
                                              ShowVerifyResult(result);
                                              form_.cancelNeedsConfirmation = true;
                                              form_.SwitchProgressState();
                                          });
        if (!started) {
            form_.cancelNeedsConfirmation = true;
            form_.SwitchProgressState();
        }
    }

    // Reads the box at the moment of the report: with it unchecked, skipped files are expected.
    void ZipMasterExtractSkipped(const std::string& name) {
        if (form_.Checked(IDC_cbEraseFileOnRestore))
            ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_CANNOT_OVERWRITE), {name}));
    }

    void SetRecyclePreference() { SetUseRecycleBin(form_.Checked(IDC_cbUseCorbeille)); }

    MainWindow& form_;
};

}  // namespace

void RegisterRestoreTab(MainWindow& form) {
    // Lives as long as the program: the window keeps its handlers until the process ends.
    static RestoreTab* tab = nullptr;
    delete tab;
    tab = new RestoreTab(form);
    tab->Register();
}

}  // namespace bv
