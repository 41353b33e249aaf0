#pragma once
// Finding the backup sets of a folder and deleting them. Knows no window: the caller shows
// the sets and asks before deleting.
#include <string>
#include <vector>

#include "engine/set_model.h"

namespace bv {

// A set as a list shows it (engine/set_model.h): index path, name, date, line.
using BackupSet = SetSummary;

// The line shown for an index file: its General Name, a blank, its General Date; empty when
// the file cannot be read or one of the two is missing or empty (then it is no index file).
std::string BackupLineOf(const std::string& indexPath);

// The sets whose index files lie in `folder`, in the order the file system gives them.
// FolderMissing (and no sets) when there is no such folder.
ListOutcome FindBackupSets(const std::string& folder, std::vector<BackupSet>& sets);

// Deletes every entry of the index file's folder whose name begins with its stem (compared
// without regard to case), through the recycle bin when the preference says so. True when at
// least one entry matched.
bool DeleteBackupSet(const std::string& indexPath);
// The same, through the recycle bin only when `toRecycleBin` (the caller has asked the user
// when the preference is on but the drive has no recycle bin).
bool DeleteBackupSet(const std::string& indexPath, bool toRecycleBin);

// The index file names behind the window's list of sets, as the restore reads them by
// position. The window fills it together with its list.
std::vector<std::string>& FoundIndexList();

}  // namespace bv
