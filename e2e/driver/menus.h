#pragma once
// Popup menus of the program under test (the "#32768" window TrackPopupMenu shows).
#include <windows.h>

#include <string>

namespace bvdrive {

// The visible popup menu window of the process, or null.
HWND FindPopupMenu(DWORD pid);

// Asks the control for its context menu as a right click would (WM_CONTEXTMENU at its middle).
bool RequestContextMenu(HWND control);

// {"hwnd","readable","items":[{"text","id","enabled","checked","separator"}]}. The lines can only
// be read where the system lets another process read a menu; "readable" says whether it did.
std::string DescribePopupMenu(HWND popup);

// Chooses line `index` with the keyboard (Down arrows, then Return) as a user would.
bool ChoosePopupLine(HWND popup, int index);
// Closes the menu without choosing (Escape).
bool DismissPopupMenu(HWND popup);

}  // namespace bvdrive
