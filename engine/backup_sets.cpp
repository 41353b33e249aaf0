#include "engine/backup_sets.h"

#include <windows.h>

#include "base/backup_names.h"
#include "engine/path_checks.h"
#include "engine/recycle_bin.h"
#include "engine/set_model.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string>& FoundIndexList() {
    static std::vector<std::string> list;
    return list;
}

std::string BackupLineOf(const std::string& indexPath) { return SummaryOf(indexPath).line; }

ListOutcome FindBackupSets(const std::string& folder, std::vector<BackupSet>& sets) { return ListSets(folder, sets); }

bool DeleteBackupSet(const std::string& indexPath) { return DeleteBackupSet(indexPath, UseRecycleBin()); }

bool DeleteBackupSet(const std::string& indexPath, bool toRecycleBin) {
    SetSummary set;
    set.folder = FolderOf(indexPath);
    set.stem = StemOfIndexFile(FileNameOf(indexPath));
    // An index file named ".ini" has no stem: no file of the folder is its own.
    if (set.stem.empty()) return false;
    // The files of this set by the one rule of a set's files, as prune removes them: never a file
    // of another set whose name only begins with this one's ("S-1797000000 copie.ini").
    const std::vector<std::string> members = SetMemberFiles(set);
    for (const std::string& name : members) {
        const std::string full = set.folder + name;
        if (toRecycleBin)
            SendToRecycleBin(full);
        else
            DeleteFileW(Widen(full).c_str());
    }
    return !members.empty();
}

}  // namespace bv
