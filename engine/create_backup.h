#pragma once
// Writing one backup set from the two source lists.
#include <functional>
#include <string>
#include <vector>

namespace bv {

// The most files a folder may hold to be archived without asking the user.
inline constexpr long long kFileLimit = 65500;

struct BackupRequest {
    std::string name;                 // backup name, as typed
    std::string destination;          // destination folder text
    std::vector<std::string> folders; // lines of the folder list
    std::vector<std::string> keys;    // lines of the key list
    int level = 9;                    // compression level 0..9
    std::string comment;              // archive comment
    // Rewrites line i of the folder list (it gets a trailing separator as the run reaches it).
    std::function<void(size_t index, const std::string& line)> setFolderLine;
};

// Number of files below `folder`, never through junctions or symbolic links; 0 when it
// cannot be listed.
long long CountFiles(const std::string& folder);

// Runs the whole backup with the engine callbacks and the cancel flag; everything is
// reported to the user. Nothing happens when both lists are empty or a callback is missing.
void CreateBackup(BackupRequest request);

// The present local date and time as the user's settings show it (short date, long time;
// the time is left out at midnight).
std::string LocalDateTimeText();

}  // namespace bv
