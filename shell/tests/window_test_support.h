#pragma once
// Helpers for tests that drive the real main window in this process: a window made from the
// program's own resources, and a second thread that answers the program's message boxes.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_window.h"

namespace bv::test {

// A new main window (hidden until ShowAtStart) with no feature registered yet.
MainWindow* NewMainWindow();

struct ShownBox {
    std::string caption;
    std::string text;
    bool operator==(const ShownBox&) const = default;
};

// While it lives, answers every message box of this process (captions "Erreur", "Attention",
// "Information", "Confirmation") with `button` and records it. Other dialogs are left alone.
class MessageBoxes {
public:
    explicit MessageBoxes(int button = IDOK);
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    std::vector<ShownBox> Shown() const;

private:
    void Run();

    int button_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<ShownBox> shown_;
    std::vector<HWND> answered_;
    std::thread thread_;
};

// Sends a click of a button to the dialog that holds it, the way the button itself does.
void Click(MainWindow& form, int buttonId);
// Sends a list box's notification (LBN_DBLCLK, ...) to the dialog that holds it.
void Notify(MainWindow& form, int controlId, int code);
// Presses a key in a control, through the window's own message handling; with Ctrl held if asked.
void PressKey(MainWindow& form, int controlId, UINT key, bool ctrl = false);

std::string WindowText(HWND window);

}  // namespace bv::test
