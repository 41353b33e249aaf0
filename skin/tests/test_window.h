#pragma once
// A top-level window with one control of each kind the engine paints, for the tests.
#include <windows.h>

#include <string>

namespace bv::skin::test {

struct TestWindow {
    HWND top = nullptr;
    HWND tab = nullptr, page = nullptr, group = nullptr, button = nullptr, check = nullptr, label = nullptr;
    HWND edit = nullptr, list = nullptr, combo = nullptr, progress = nullptr, updown = nullptr, panel = nullptr;
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
};

// A fresh empty folder under the temporary folder, with a trailing separator.
std::string FreshFolder(const char* name);

// The colour at (x, y) of what `window` paints of its client area through WM_PRINTCLIENT.
COLORREF PrintedPixel(HWND window, int x, int y);

}  // namespace bv::skin::test
