#pragma once
// Reading a set for the browse window on a worker thread: first the index (the set's folders
// and keys), then each archive's directory, one after the other, each handed over as a part of
// the saved tree as soon as it is read. The window's thread never waits on the disk. Stopping
// (the window closes) ends the reading after the directory being read; nothing more is posted.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "base/saved_tree.h"
#include "engine/set_contents.h"

namespace bv {

struct BrowsePart {
    // -1: the first part, the set's index (`set`), with the system's small icons (`images`: the
    // first look-up of the shell's image list takes a long while under Wine). Then 0, 1, ...:
    // the saved folder of that rank in the index, its tree (one root) and whether its archive
    // could be read.
    int archive = -1;
    SetFiles set;
    HIMAGELIST images = nullptr;
    SavedTree tree;
    bool unreadable = false;
    bool last = false;  // nothing follows
};

struct BrowseReading;

// Starts reading the set of `indexPath`. `window` is posted `message` whenever parts wait.
// `password`: an encrypted set's, for the file list of a set of only what changed.
std::shared_ptr<BrowseReading> StartBrowseReading(const std::string& indexPath, HWND window, UINT message,
                                                  const std::string& password = {});

// The parts read since the last call, in order. On the window's thread.
std::vector<BrowsePart> TakeBrowseParts(BrowseReading& reading);

// The window goes: no message is posted to it any more, and the worker ends on its own.
void StopBrowseReading(BrowseReading& reading);

}  // namespace bv
