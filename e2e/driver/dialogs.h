#pragma once
// Message boxes and other dialog boxes of the program under test: top-level "#32770" windows.
#include <windows.h>

#include <string>
#include <vector>

namespace bvdrive {

// Visible top-level dialogs of the process (any process but this one when pid is 0), minus
// the excluded windows, whose caption is `caption` when that is not empty.
std::vector<HWND> FindDialogs(DWORD pid, const std::vector<HWND>& excluded, const std::wstring& caption);

// {"hwnd","caption","text","buttons":[{"id","text","hwnd","usable"}],"statics":[...],"owner"}.
// The message text is the static control 0xFFFF of a message box, else all static texts.
std::string DescribeDialog(HWND dialog);

// The button of the dialog named by its id ("6"), a common name ("yes", "ok"...) or its caption.
HWND FindDialogButton(HWND dialog, const std::string& which, int* id);

}  // namespace bvdrive
