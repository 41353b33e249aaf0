/*
 * Builds a small window with a status line, two progress bars and a Cancel button, and offers a
 * set of functions that write a run's events into it. Create has to succeed before View is called,
 * since View copies the control handles as they are at that moment. Neither Cancel nor the title
 * bar's close command destroys the window; the destructor does.
 */
#include "shell/run_progress_window.h"

#include <commctrl.h>

#include "win/text.h"

namespace bv {

namespace {
constexpr int kCancelId = 1;
constexpr wchar_t kClass[] = L"BrimvaultRunProgress";

void SetBar(HWND bar, int position, int maximum) {
    // A maximum of 0 leaves the bar's present range alone and just moves the position.
    if (maximum != 0) SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, position, 0);
}
}  // namespace

RunProgressWindow::~RunProgressWindow() {
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK RunProgressWindow::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wp) == kCancelId) {
            // For a button's command, lp holds the button's handle; greying it lets the stop be
            // asked for once.
            EnableWindow(HWND(lp), FALSE);
            CancelBackgroundRun();
        }
        return 0;
    case WM_CLOSE:
        return 0;  // the run ends it
    }
    return DefWindowProcW(window, message, wp, lp);
}

bool RunProgressWindow::Create(HINSTANCE instance, const std::string& caption, const std::string& cancelText) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    const int width = 420, height = 170;
    // Created without WS_VISIBLE, so the window appears once its controls exist. On a 1920 by 1080
    // screen it is centred at 750, 455.
    window_ = CreateWindowExW(0, kClass, Widen(caption).c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                              width, height, nullptr, nullptr, instance, nullptr);
    if (!window_) return false;
    HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    status_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS, 12, 10,
                              390, 18, window_, nullptr, instance, nullptr);
    step_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 12, 34, 390, 16, window_, nullptr, instance, nullptr);
    total_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 12, 58, 390, 16, window_, nullptr, instance, nullptr);
    cancel_ = CreateWindowExW(0, L"BUTTON", Widen(cancelText).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 322, 90, 80,
                              26, window_, HMENU(INT_PTR(kCancelId)), instance, nullptr);
    for (HWND control : {status_, cancel_}) SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
}

RunView RunProgressWindow::View() {
    RunView view;
    // Copied into locals so that the functions capture the handles and not this object; the
    // handles are good for as long as the window exists.
    HWND status = status_, step = step_, total = total_;
    view.status = [status](const std::string& text) { SetWindowTextW(status, Widen(text).c_str()); };
    view.stepProgress = [step](int position, int maximum) { SetBar(step, position, maximum); };
    view.totalProgress = [total](int position, int maximum) { SetBar(total, position, maximum); };
    return view;
}

}  // namespace bv
