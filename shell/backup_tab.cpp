#include "shell/backup_tab.h"

#include <windows.h>
#include <commctrl.h>
#include <algorithm>

#include "base/backup_names.h"
#include "engine/backup_messages.h"
#include "engine/create_backup.h"
#include "engine/engine_callbacks.h"
#include "shell/list_lines.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "win/message_box.h"
#include "win/string_table.h"

namespace bv {

int CompressionLevel(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return text.size() > 2 ? 9 : std::min(std::stoi(text), 9);
}

namespace {

// A value below the spin box's minimum becomes 0 at once.
void seCompressLevelChange(TfmMain& form) {
    std::string text = form.Text(IDC_seCompressLevel);
    if (!text.empty() && text[0] == '-') form.SetText(IDC_seCompressLevel, "0");
}

}  // namespace

void btMakeSaveClick(TfmMain& form) {
    std::string name = form.Text(IDC_eNameForSave);
    if (!IsUsableBackupName(name)) {
        // Such a name would make file names that cannot exist; say so before anything is written.
        ShowMessage(MsgKind::Error, LoadMsg(IDS_BAD_BACKUP_NAME));
        return;
    }
    BackupRequest request;
    request.name = name;
    request.destination = form.Text(IDC_eDirDestinationSave);
    request.folders = ListLines(form.Item(IDC_lbDirForSave));
    request.keys = ListLines(form.Item(IDC_lbKeyForSave));
    request.level = CompressionLevel(form.Text(IDC_seCompressLevel));
    request.comment = LoadMsg(IDS_ARCHIVE_COMMENT);
    request.setFolderLine = [&form](size_t index, const std::string& line) {
        SetListLine(form.Item(IDC_lbDirForSave), index, line);
    };

    form.SwitchProgressState();
    struct LeaveProgress {
        TfmMain& form;
        ~LeaveProgress() { form.SwitchProgressState(); }
    } leave{form};
    SetEngineCallbacks(ShowStatus, ShowStepProgress, ShowTotalProgress);
    CreateBackup(std::move(request));
}

void RegisterBackupTab(TfmMain& form) {
    form.OnCommand(IDC_btMakeSave, [&form](int code) { if (code == BN_CLICKED) btMakeSaveClick(form); });
    form.OnCommand(IDC_seCompressLevel, [&form](int code) { if (code == EN_CHANGE) seCompressLevelChange(form); });
}

}  // namespace bv
