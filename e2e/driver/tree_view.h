#pragma once
// Tree views read and worked the way a user would: the items shown, an item opened, a check box
// clicked with the mouse.
#include <windows.h>

#include <string>

namespace bvdrive {

bool IsTreeView(HWND hwnd);

// [{"item":h,"parent":p,"level":n,"text":"...","checked":b,"expanded":b}, ...] of every item the
// tree holds now, depth first; empty when not a tree view.
std::string TreeContents(HWND tree);

// Opens an item as a click on its button would (the tree asks its parent first).
bool ExpandTreeItem(HWND tree, long long item);

// Clicks the item's check box with the mouse, through the system input queue.
bool ClickTreeCheckBox(HWND tree, long long item);

}  // namespace bvdrive
