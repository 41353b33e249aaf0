/*
 * A second thread looks about every 20 ms for visible dialogs of this process, records each one's
 * caption and static text, then posts a click on the chosen button. A test can thus call code that
 * blocks in a message box and later read what was shown. The seen list is shared with callers
 * under the mutex; the answered list belongs to the thread alone.
 */
#include "engine/tests/box_answerer.h"
#include "win/text.h"

#include <algorithm>

namespace bv::test {

namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    int n = GetWindowTextLengthW(window);
    std::wstring text(size_t(n) + 1, L'\0');
    n = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(n));
    return text;
}

BOOL CALLBACK CollectBox(HWND window, LPARAM list) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == L"#32770")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM text) {
    auto* out = reinterpret_cast<std::wstring*>(text);
    std::wstring className = ClassOf(child);
    if (_wcsicmp(className.c_str(), L"Static") == 0) {
        std::wstring piece = TextOf(child);
        if (!piece.empty()) *out += piece;
    }
    return TRUE;
}

}  // namespace

BoxAnswerer::BoxAnswerer(int button) : button_(button), thread_([this] { Run(); }) {}

BoxAnswerer::~BoxAnswerer() {
    stop_ = true;
    thread_.join();
}

std::vector<SeenBox> BoxAnswerer::Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void BoxAnswerer::Run() {
    while (!stop_) {
        AnswerVisibleBoxes();
        Sleep(20);
    }
}

void BoxAnswerer::AnswerVisibleBoxes() {
    std::vector<HWND> boxes;
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
        // The posted click is handled later by the box's own thread, so the box may still be
        // visible at the next pass; without this check it would be recorded twice.
        if (std::find(answered_.begin(), answered_.end(), box) != answered_.end()) continue;
        std::wstring text;
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
        {
            std::lock_guard lock(mutex_);
            // Recorded before the click is posted, so a caller released by that click already
            // finds the box in Seen().
            seen_.push_back({Narrow(TextOf(box)), Narrow(text)});
        }
        answered_.push_back(box);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
    }
}

}  // namespace bv::test
