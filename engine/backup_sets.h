#pragma once
// Finding the backup sets of a folder and deleting them, one or all.
#include <windows.h>

#include <string>
#include <vector>

namespace bv {

// The found-index list: entry i is the index file name (no folder) behind line i of the list
// box of backups found. Filled and cleared together with that list box by ListBackups only.
std::vector<std::string>& FoundIndexList();

// The line shown for an index file: its General Name, a blank, its General Date; empty when
// the file cannot be read or one of the two is missing or empty (then it is no index file).
std::string BackupLineOf(const std::string& indexPath);

// Fills the list box and the found-index list with the sets whose index files lie in `folder`.
// A missing folder leaves both as they were. Unless silent, says when the folder does not
// exist or holds no set.
void ListBackups(HWND listBox, const std::string& folder, bool silent);

// Deletes every entry of `folder` whose name begins with the stem of the index file at
// `position` of the found-index list (compared without regard to case), through the recycle
// bin when the preference says so. True when at least one entry matched.
bool DeleteBackup(int position, const std::string& folder, bool confirm);

// Asks once, then deletes every set of the found-index list. True when the user said Yes.
bool DeleteAllBackups(const std::string& folder);

}  // namespace bv
