#pragma once
// Reading windows of another process: texts, classes, states, and finding them.
#include <windows.h>

#include <string>
#include <vector>

namespace bvdrive {

// Timeout of every message the driver sends to the program under test.
inline constexpr UINT kSendTimeoutMs = 5000;

HWND ParseHwnd(const std::string& text);
std::string HwndText(HWND hwnd);

std::wstring ClassOf(HWND hwnd);
// The window's text through WM_GETTEXT (edit contents, captions, labels).
std::wstring TextOf(HWND hwnd);
// Compares a caption with '&' mnemonics removed on both sides.
bool SameCaption(const std::wstring& a, const std::wstring& b);

// Visible and enabled, with every ancestor visible and enabled: what a user can click.
bool Usable(HWND hwnd);
bool ShownOnScreen(HWND hwnd);

DWORD ProcessOf(HWND hwnd);

std::vector<HWND> TopLevelWindows();
std::vector<HWND> Descendants(HWND parent);

// Description of one window as a JSON object.
std::string Describe(HWND hwnd);

// Waits until the window's thread has handled every message posted to it before: posts a
// marker behind them and waits until the marker was handled (or a modal loop or a message pump
// inside the work took it). False when the thread stays busy longer than the timeout.
bool Settle(HWND hwnd, UINT timeoutMs = kSendTimeoutMs);

// Waits until the thread has taken `events` input events (keys) from its queue, then settles.
// Input comes after posted messages, so a posted marker cannot follow it; a thread takes one
// queued message between two answers to sent messages, which counts the events.
bool SettleInput(HWND hwnd, int events, UINT timeoutMs = kSendTimeoutMs);

// Sends with a timeout; false when the target did not answer.
bool SendTimed(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, UINT timeoutMs = kSendTimeoutMs);

}  // namespace bvdrive
