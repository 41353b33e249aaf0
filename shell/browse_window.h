#pragma once
// The browse window of a backup set: a tree with check boxes of the set's saved folders (every
// folder and file of each archive, filled as folders are opened) and its saved keys, a filter,
// where to restore and what to do with a file that stands there. It returns the user's choice;
// the Restore tab runs the restore.
#include <windows.h>

#include <string>
#include <vector>

#include "zip/zip_engine.h"

namespace bv {

struct BrowseChoice {
    std::vector<std::string> picks;  // saved paths ticked (a ticked folder stands for all below it)
    std::string target;              // empty: the original places
    zip::WhenFileExists whenExists = zip::WhenFileExists::KeepBoth;
};

// Shows the window for the set of `indexPath` (shown as `setLine` in its caption), owned by
// `owner`. True when the user confirmed a restore; `choice` then says what and how. `password`:
// an encrypted set's (the file list of a set of only what changed is read with it).
bool BrowseSet(HWND owner, const std::string& indexPath, const std::string& setLine, BrowseChoice& choice,
               const std::string& password = {});

}  // namespace bv
