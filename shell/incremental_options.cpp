/*
 * Sets the first-start values of the incremental group, keeps its count controls in step with the
 * checkbox, and copies the choice into a backup request.
 */
#include "shell/incremental_options.h"

#include <windows.h>
#include <commctrl.h>

#include "base/app_ini_storage.h"
#include "base/backup_choices.h"
#include "engine/create_backup.h"
#include "shell/main_window.h"
#include "shell/resource.h"

namespace bv {

namespace {

// The count of sets between full ones means something only for incremental sets.
void ShowEnabled(const MainWindow& form) {
    const bool on = form.Checked(IDC_cbIncremental);
    for (int id : {IDC_lFullEvery, IDC_seFullEvery, IDC_seFullEverySpin, IDC_lFullEveryAfter}) EnableWindow(form.Item(id), on);
}

}  // namespace

void RegisterIncrementalOptions(MainWindow& form) {
    form.SetChecked(IDC_cbIncremental, true);
    SendMessageW(form.Item(IDC_seFullEverySpin), UDM_SETRANGE32, 1, kMostFullEvery);
    SendMessageW(form.Item(IDC_seFullEverySpin), UDM_SETPOS32, 0, kDefaultFullEvery);
    ShowEnabled(form);
    form.OnCommand(IDC_cbIncremental, [&form](int code) { if (code == BN_CLICKED) ShowEnabled(form); });
    // A restore can change the tick without a click, so the count controls are brought into step
    // again.
    form.restoreStored.push_back([&form](const AppIniStorage&) { ShowEnabled(form); });
}

bool IncrementalChoiceFromWindow(const MainWindow& form, BackupRequest& request, std::string& wrongCount) {
    request.incremental = form.Checked(IDC_cbIncremental);
    // The count is not read when incremental sets are off, so a wrong text in the disabled box
    // cannot stop a backup.
    if (!request.incremental) return true;
    const std::string text = form.Text(IDC_seFullEvery);
    std::optional<int> every = ParseFullEvery(text);
    // "7" gives fullEvery 7; "0" or "100" goes to `wrongCount` and leaves fullEvery as it was.
    if (!every) {
        wrongCount = text;
        return false;
    }
    request.fullEvery = *every;
    return true;
}

}  // namespace bv
