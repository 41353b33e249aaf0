#pragma once
// Putting a backup set back: every folder unpacked from its archive into the folder it came
// from, then every registry key imported again from its export.
#include <functional>
#include <string>

namespace bv {

struct RestoreOptions {
    bool cleanFolders = false;    // empty each destination folder first (recycle preference honoured)
    bool overwriteFiles = false;  // replace files that exist; otherwise leave them and skip them
    bool cleanKeys = false;       // delete each key, with everything under it, before the import
    bool overwriteKeys = false;   // import also over a key that exists
};

// Taken from the four check boxes each time a restore starts.
void SetRestoreOptions(bool cleanFolders, bool overwriteFiles, bool cleanKeys, bool overwriteKeys);
const RestoreOptions& CurrentRestoreOptions();

// Told each file the archive engine did not write because one stood there already (or, with
// overwrite on, could not be replaced). The window decides whether to say so.
using ExtractSkippedHandler = std::function<void(const std::string& fileName)>;
void SetExtractSkippedHandler(ExtractSkippedHandler handler);

// Restores the set whose index file is entry `position` of the found-index list, from
// `folder`. Does nothing unless the three engine callbacks are set. Folders first, then keys,
// each in the order of the index file; stops between items when cancel is requested. Ends with
// the elapsed time in a message unless cancelled.
void RestoreBackup(int position, const std::string& folder);

// Unpacks one folder archive into `destination`, making the folder (or emptying it first when
// asked). A drive or share root is never emptied: with clean folders on it is refused.
void RestoreFolder(const std::string& archivePath, const std::string& destination);

// Restores one key from `exportBase` + ".reg": delete when asked, test, import.
void RestoreKey(const std::string& exportBase, const std::string& keyPath);

}  // namespace bv
