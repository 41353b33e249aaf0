#pragma once
// The window's list of the backup sets found in a folder: the list box, the index files behind
// its lines (the found-index list) and the messages and questions around listing and deleting.
#include <windows.h>

#include <string>

#include "engine/backup_sets.h"

namespace bv {

// Fills the list box and the found-index list with the sets whose index files lie in `folder`.
// A missing folder leaves both as they were. Unless silent, says when the folder does not
// exist or holds no set.
void ListBackups(HWND listBox, const std::string& folder, bool silent);

// A set as the lists show it: its name and date, then its kind ("complète", "incrémentielle").
std::string SetListLine(const BackupSet& set);

// The index file behind line `position` of the list, in `folder`; empty when out of range.
std::string IndexPathAt(int position, const std::string& folder);

// Deletes the set behind line `position` (its stem's files in `folder`), asking first when
// `confirm`. With the recycle preference on, a set on a drive without a recycle bin is deleted
// for good, and the question says so. True when at least one entry matched.
bool DeleteBackup(int position, const std::string& folder, bool confirm);

// Asks once (saying so when they will be deleted for good, as on a drive without a recycle
// bin), then deletes every set of the found-index list. True when the user said Yes.
bool DeleteAllBackups(const std::string& folder);

}  // namespace bv
