#pragma once
// Deleting a whole folder tree, the way restore empties a destination folder.
#include <string>
#include <vector>

#include "engine/run_events.h"

namespace bv {

// True for the root folder of a drive ("C:\", "C:", "Q:\sub\..\"), of a network share
// ("\\server\share\") and for any other folder where a volume is mounted, in whatever spelling
// the path comes: such a folder is never removed.
bool IsVolumeRoot(const std::string& folder);

struct TreeDeletion {
    bool gone = false;                    // the folder no longer exists
    std::vector<std::string> notRemoved;  // files, links and folders still there
};

// Removes the folder and everything in it. Reports "Effacement de: " + path through
// `events.status`. With the recycle preference on and a recycle bin on its drive, the folder
// goes to the recycle bin in one piece; otherwise files are deleted one by one (read-only, hidden and system ones too),
// sub-folders after their content, in the long-path form so that whatever the archive engine
// saved can be removed. A junction or symbolic link is removed itself and never entered.
// Lets the window repaint about once a second. Refuses (and touches nothing) a volume root
// and a path that is not absolute.
TreeDeletion DeleteFolderTree(const std::string& path, const RunEvents& events);

}  // namespace bv
