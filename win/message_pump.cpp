/*
 * Drains the thread's message queue, offering each message first to the registered dialog.
 */
#include "win/message_pump.h"

namespace bv {

namespace {
HWND g_dialog = nullptr;
}

void SetPumpDialog(HWND dialog) { g_dialog = dialog; }

void DispatchOne(MSG& msg) {
    // IsDialogMessageW has already processed a message it accepts, so dispatching that again would
    // handle it twice.
    if (g_dialog && IsWindow(g_dialog) && IsDialogMessageW(g_dialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        DispatchOne(msg);
    }
    return true;
}

}  // namespace bv
