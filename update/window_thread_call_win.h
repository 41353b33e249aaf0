#pragma once
// Runs a piece of work on a window's own thread and waits for it: how the update-check worker
// shows its dialogs without ever touching a window from its own thread.
#include <windows.h>
#include <functional>

namespace bv {

// The message the window receives; its handler calls RunWindowThreadCall(lParam).
inline constexpr UINT kWindowThreadCallMessage = WM_APP + 0x2B1;

// Makes `window` run the calls posted to it (a subclass of the window that answers
// kWindowThreadCallMessage). Call on the window's thread.
bool AttachWindowThreadCalls(HWND window);

// Posts `call` to `window` and blocks until the window's thread has run it. False, without
// running it, when the window is gone or the message cannot be posted.
bool RunOnWindowThread(HWND window, const std::function<void()>& call);

// For the window procedure: runs the call posted with kWindowThreadCallMessage and releases
// the waiting thread. Exceptions of the call stop here.
void RunWindowThreadCall(LPARAM lp);

}  // namespace bv
