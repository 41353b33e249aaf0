#pragma once
// The small window a command-line run shows unless asked to be quiet: a status line, the two
// progress bars and Cancel. Its title is not the main window's, so a second start of the
// program never takes it for the running window.
#include <windows.h>

#include <string>

#include "shell/background_run.h"

namespace bv {

class RunProgressWindow {
public:
    RunProgressWindow() = default;
    ~RunProgressWindow();
    RunProgressWindow(const RunProgressWindow&) = delete;
    RunProgressWindow& operator=(const RunProgressWindow&) = delete;

    // Creates and shows the window; Cancel asks the background run to stop.
    bool Create(HINSTANCE instance, const std::string& caption, const std::string& cancelText);
    HWND Handle() const { return window_; }
    // The view that shows the run's events in this window.
    RunView View();

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    HWND window_ = nullptr, status_ = nullptr, step_ = nullptr, total_ = nullptr, cancel_ = nullptr;
};

}  // namespace bv
