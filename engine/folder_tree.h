#pragma once
// Deleting a whole folder tree, the way restore empties a destination folder.
#include <string>

namespace bv {

// True for the root folder of a drive ("C:\") or of a network share ("\\server\share\"),
// and for any other folder where a volume is mounted: such a folder cannot be removed.
bool IsVolumeRoot(const std::string& folder);

// Removes the folder and everything in it. Reports "Effacement de: " + path through the status
// callback. With the recycle preference on, the folder goes to the recycle bin in one piece;
// otherwise files are deleted one by one (read-only, hidden and system ones too), sub-folders
// first. A junction or symbolic link is removed itself and never entered, so what it points to
// is left alone. A volume root is never touched. True when the folder is gone.
bool DeleteFolderTree(const std::string& path);

}  // namespace bv
