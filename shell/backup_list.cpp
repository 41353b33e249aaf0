#include "shell/backup_list.h"

#include <algorithm>
#include <vector>

#include "engine/backup_sets.h"
#include "engine/chain_msg.h"
#include "engine/path_checks.h"
#include "engine/recycle_bin.h"
#include "engine/set_chain.h"
#include "shell/main_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

std::string SetListLine(const BackupSet& set) {
    const UINT kind = set.kind == SetIndex::Kind::Incremental ? IDS_SET_KIND_INCREMENTAL : IDS_SET_KIND_FULL;
    return set.line + "  (" + LoadMsg(kind) + ")";
}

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
        SendMessageW(listBox, LB_ADDSTRING, 0, LPARAM(Widen(SetListLine(set)).c_str()));
        found.push_back(set.indexPath.substr(folder.size()));
    }
    if (found.empty() && !silent) ShowMessage(MsgKind::Information, LoadMsg(IDS_NO_BACKUP_FOUND));
}

std::string IndexPathAt(int position, const std::string& folder) {
    const auto& found = FoundIndexList();
    if (position < 0 || size_t(position) >= found.size()) return {};
    return WithTrailingSeparator(folder) + found[size_t(position)];
}

namespace {

// The question before a deletion: the plain one, or, when the recycle preference is on but the
// drive of `path` has no recycle bin, the one that says the deletion is for good.
std::string DeleteQuestion(const std::string& path, UINT plain, UINT forGood) {
    if (!UseRecycleBin() || HasRecycleBin(path)) return LoadMsg(plain);
    std::string root = VolumeRootOf(path);
    return FormatMsg(LoadMsg(forGood), {root.empty() ? path : root});
}

}  // namespace

bool DeleteBackup(int position, const std::string& folder, bool confirm) {
    std::string indexPath = IndexPathAt(position, folder);
    if (indexPath.empty()) return false;
    // The sets made on this one go with it, or nothing goes: a chain is never left without its base.
    std::vector<BackupSet> sets;
    FindBackupSets(WithTrailingSeparator(folder), sets);
    const auto self = std::find_if(sets.begin(), sets.end(), [&](const BackupSet& set) { return set.indexPath == indexPath; });
    const std::vector<SetSummary> dependants = self == sets.end() ? std::vector<SetSummary>() : DependantsOf(*self, sets);
    if (confirm) {
        const std::string count = std::to_string(dependants.size());
        if (!dependants.empty() ? !Confirm(FormatMsg(LoadMsg(IDS_CONFIRM_DELETE_WITH_DEPENDANTS), {count, count}))
                                : !Confirm(DeleteQuestion(indexPath, IDS_CONFIRM_DELETE_BACKUP, IDS_CONFIRM_DELETE_BACKUP_FOR_GOOD)))
            return false;
    }
    const bool toBin = UseRecycleBin() && HasRecycleBin(indexPath);
    // The newest first: should one of them stay, no set is left without the base it is made on.
    std::vector<SetSummary> order = dependants;
    std::sort(order.begin(), order.end(), [](const SetSummary& a, const SetSummary& b) { return a.number > b.number; });
    for (const SetSummary& dependant : order)
        if (!DeleteBackupSet(dependant.indexPath, toBin)) return true;
    return DeleteBackupSet(indexPath, toBin);
}

bool DeleteAllBackups(const std::string& folder) {
    if (!Confirm(DeleteQuestion(WithTrailingSeparator(folder), IDS_CONFIRM_DELETE_ALL, IDS_CONFIRM_DELETE_ALL_FOR_GOOD)))
        return false;
    const size_t count = FoundIndexList().size();
    for (size_t i = 0; i < count; ++i) DeleteBackup(int(i), folder, false);
    return true;
}

}  // namespace bv
