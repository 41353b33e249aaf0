/*
 * Drives the main window from the test's thread while a second thread watches for message boxes. A
 * modal box holds up the call that raised it, so the answer has to come from elsewhere: Run looks
 * through the top-level windows about every 10 ms, records each new box under the mutex and posts
 * the chosen button to it. Shown copies the record under the same mutex, and the destructor stops
 * and joins the thread. Click, Notify and PressKey act on the test's own thread.
 */
#include "shell/tests/window_test_support.h"

#include <commctrl.h>

#include <algorithm>

#include "win/message_pump.h"
#include "win/text.h"

namespace bv::test {

namespace {

// The caption read without sending the window a message: its thread may be the one waiting
// for this thread to end.
std::string CaptionOf(HWND window) {
    wchar_t caption[64] = {};
    int n = InternalGetWindowText(window, caption, 64);
    return Narrow(std::wstring_view(caption, size_t(n)));
}

bool IsMessageBoxCaption(const std::string& caption) {
    for (const char* known : {"Erreur", "Attention", "Information", "Confirmation"})
        if (caption == known) return true;
    return false;
}

struct Found {
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // "#32770" is the class of every standard dialog, so the caption has to tell message boxes
    // from the rest. A longer class name is cut to 15 characters and cannot match.
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
        IsMessageBoxCaption(CaptionOf(window)))
        reinterpret_cast<Found*>(found)->boxes.push_back(window);
    return TRUE;
}

}  // namespace

std::string WindowText(HWND window) {
    int n = GetWindowTextLengthW(window);
    // One more character leaves room for the terminator. The reported length may be larger than
    // the text, so the string is then cut to what was really copied.
    std::wstring text(size_t(n) + 1, L'\0');
    n = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(n));
    return Narrow(text);
}

MainWindow* NewMainWindow() {
    static bool initialised = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                 ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)initialised;
    return MainWindow::Create(GetModuleHandleW(nullptr));
}

// `thread_` is the last member declared, so the mutex, the flag and the lists exist before Run
// starts using them. Keep it last.
MessageBoxes::MessageBoxes(int button) : button_(button), thread_([this] { Run(); }) {}

MessageBoxes::~MessageBoxes() {
    stop_ = true;
    thread_.join();
}

std::vector<ShownBox> MessageBoxes::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void MessageBoxes::Run() {
    while (!stop_) {
        Found found;
        EnumWindows(CollectBox, LPARAM(&found));
        for (HWND box : found.boxes) {
            // A box can still be on screen at the next pass, after its answer was posted; without
            // this list it would be recorded twice. Only this thread uses the list, so it needs no
            // lock.
            if (std::find(answered_.begin(), answered_.end(), box) != answered_.end()) continue;
            answered_.push_back(box);
            std::string text = WindowText(GetDlgItem(box, 0xFFFF));  // the message's static text
            {
                // Recorded before the button is posted, so a test that resumes once the box closes
                // already finds it in Shown().
                std::lock_guard lock(mutex_);
                shown_.push_back({CaptionOf(box), text});
            }
            // Posted rather than sent, so this thread does not wait for the one that shows the
            // box.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), LPARAM(GetDlgItem(box, button_)));
        }
        Sleep(10);
    }
}

void Click(MainWindow& form, int buttonId) { Notify(form, buttonId, BN_CLICKED); }

void Notify(MainWindow& form, int controlId, int code) {
    HWND control = form.Item(controlId);
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(controlId, code), LPARAM(control));
}

void PressKey(MainWindow& form, int controlId, UINT key, bool ctrl) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE before = keys[VK_CONTROL];
    // The high bit, 0x80, marks a key as held. Only this thread's key table is changed, and the
    // earlier Ctrl state is put back after the key was handled.
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);

    HWND control = form.Item(controlId);
    SetPumpDialog(form.Handle());
    SetFocus(control);
    MSG msg{control, WM_KEYDOWN, key, 1, DWORD(GetMessageTime()), {}};
    DispatchOne(msg);

    keys[VK_CONTROL] = before;
    SetKeyboardState(keys);
}

}  // namespace bv::test
