#include "shell/backup_list.h"

#include <vector>

#include "engine/backup_sets.h"
#include "engine/path_checks.h"
#include "shell/main_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

void ListBackups(HWND listBox, const std::string& folderText, bool silent) {
    const std::string folder = WithTrailingSeparator(folderText);
    std::vector<BackupSet> sets;
    if (FindBackupSets(folder, sets) == ListOutcome::FolderMissing) {
        if (!silent) ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_FOLDER_NOT_FOUND), {folder}));
        return;
    }
    auto& found = FoundIndexList();
    SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
    found.clear();
    for (const BackupSet& set : sets) {
        SendMessageW(listBox, LB_ADDSTRING, 0, LPARAM(Widen(set.line).c_str()));
        found.push_back(set.indexPath.substr(folder.size()));
    }
    if (found.empty() && !silent) ShowMessage(MsgKind::Information, LoadMsg(IDS_NO_BACKUP_FOUND));
}

std::string IndexPathAt(int position, const std::string& folder) {
    const auto& found = FoundIndexList();
    if (position < 0 || size_t(position) >= found.size()) return {};
    return WithTrailingSeparator(folder) + found[size_t(position)];
}

bool DeleteBackup(int position, const std::string& folder, bool confirm) {
    std::string indexPath = IndexPathAt(position, folder);
    if (indexPath.empty()) return false;
    if (confirm && !Confirm(LoadMsg(IDS_CONFIRM_DELETE_BACKUP))) return false;
    return DeleteBackupSet(indexPath);
}

bool DeleteAllBackups(const std::string& folder) {
    if (!Confirm(LoadMsg(IDS_CONFIRM_DELETE_ALL))) return false;
    const size_t count = FoundIndexList().size();
    for (size_t i = 0; i < count; ++i) DeleteBackup(int(i), folder, false);
    return true;
}

}  // namespace bv
