#include "shell/incremental_options.h"

#include <windows.h>
#include <commctrl.h>

#include "base/backup_choices.h"
#include "engine/create_backup.h"
#include "shell/main_window.h"
#include "shell/resource.h"

namespace bv {

void RegisterIncrementalOptions(MainWindow& form) {
    form.SetChecked(IDC_cbIncremental, true);
    SendMessageW(form.Item(IDC_seFullEverySpin), UDM_SETRANGE32, 1, kMostFullEvery);
    SendMessageW(form.Item(IDC_seFullEverySpin), UDM_SETPOS32, 0, kDefaultFullEvery);
}

bool IncrementalChoiceFromWindow(const MainWindow& form, BackupRequest& request, std::string& wrongCount) {
    request.incremental = form.Checked(IDC_cbIncremental);
    if (!request.incremental) return true;
    const std::string text = form.Text(IDC_seFullEvery);
    std::optional<int> every = ParseFullEvery(text);
    if (!every) {
        wrongCount = text;
        return false;
    }
    request.fullEvery = *every;
    return true;
}

}  // namespace bv
