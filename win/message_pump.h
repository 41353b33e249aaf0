#pragma once
// Lets the window thread process pending messages in the middle of long work, the way the
// engine keeps the window alive (and the Cancel button reachable) while it runs.
#include <windows.h>

namespace bv {

// Dialog whose keyboard navigation the pump honours (the main window).
void SetPumpDialog(HWND dialog);

// Processes every pending message once, then returns. Returns false if WM_QUIT was seen
// (it is posted again so the main loop still ends).
bool ProcessMessages();

// Translates and dispatches one message the way the main loop does.
void DispatchOne(MSG& msg);

}  // namespace bv
