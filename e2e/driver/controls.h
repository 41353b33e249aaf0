#pragma once
// Common controls read and worked the way a user would: lists, combo boxes, tabs, progress bars.
#include <windows.h>

#include <string>

namespace bvdrive {

bool IsListBox(HWND hwnd);
bool IsComboBox(HWND hwnd);
bool IsTabControl(HWND hwnd);

// {"count":n,"items":[...],"selected":[...]} of a list box or combo box; empty when neither.
std::string ListContents(HWND list);

// Selects one line and tells the parent as a click would (LBN_SELCHANGE / CBN_SELCHANGE);
// in a multi-selection list the line is added to the selection. index -1 clears the selection.
bool SelectListLine(HWND list, int index);
// Tells the parent a line was double-clicked (after selecting it).
bool DoubleClickListLine(HWND list, int index);

// {"count":n,"current":i,"items":[...]} of a tab control.
std::string TabContents(HWND tabs);
// Moves to the tab as a click on it would (TCN_SELCHANGING, TCN_SELCHANGE); returns the tab
// selected afterwards.
int SelectTab(HWND tabs, int index);

// {"pos":p,"min":a,"max":b} of a progress bar.
std::string ProgressContents(HWND bar);

// Posts WM_COMMAND(id, code) from the control to its parent.
bool NotifyParent(HWND control, WORD code);

}  // namespace bvdrive
