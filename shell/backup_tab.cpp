#include "shell/backup_tab.h"

#include <windows.h>
#include <commctrl.h>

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

namespace {

int CompressionLevel(TfmMain& form) {
    BOOL failed = FALSE;
    LRESULT level = SendMessageW(form.Item(IDC_seCompressLevelSpin), UDM_GETPOS32, 0, LPARAM(&failed));
    return failed ? 9 : int(level);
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
    request.level = CompressionLevel(form);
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
}

}  // namespace bv
