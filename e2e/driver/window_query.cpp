/*
 * Answers questions about windows of other processes and waits for them to catch up with their
 * work. Messages are sent through SendTimed, so a hung window costs a timeout instead of blocking
 * the driver. Settle and SettleInput are for use after an action, before its effects are read.
 */
#include "window_query.h"

#include "json.h"
#include "win/text.h"

#include <cstdlib>

namespace bvdrive {

HWND ParseHwnd(const std::string& text) {
    // Base 0 accepts decimal, as HwndText writes it, and hexadecimal with 0x; text that is no
    // number gives null.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 0)));
}

std::string HwndText(HWND hwnd) {
    return std::to_string(reinterpret_cast<uintptr_t>(hwnd));
}

// On failure or timeout `*result` is left untouched, so callers set it to a sensible value
// beforehand.
bool SendTimed(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, UINT timeoutMs) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, timeoutMs, &r)) return false;
    if (result) *result = static_cast<LRESULT>(r);
    return true;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// Uses WM_GETTEXT because GetWindowTextW does not fetch the text of a control in another process.
// When the window does not answer the length request, GetWindowTextW is the way out, as it reads a
// stored caption without waiting for that window.
std::wstring TextOf(HWND hwnd) {
    LRESULT length = 0;
    if (!SendTimed(hwnd, WM_GETTEXTLENGTH, 0, 0, &length)) {
        wchar_t buf[1024] = {};
        GetWindowTextW(hwnd, buf, 1024);
        return buf;
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = 0;
    SendTimed(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &got);
    // Cuts at the first null: the text may have become shorter between the two messages, and if
    // the second one failed the result is empty.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// Drops the & that marks an access key and turns && into one &: "&Save" gives "Save", "A && B"
// gives "A & B".
static std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 < text.size() && text[i + 1] == L'&') out += L'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool SameCaption(const std::wstring& a, const std::wstring& b) {
    return a == b || WithoutMnemonics(a) == WithoutMnemonics(b);
}

// Checks the window and its ancestors up to the top-level one, so a button in a frame disabled by
// a modal box is not usable although the button itself is enabled.
bool Usable(HWND hwnd) {
    for (HWND w = hwnd; w; w = GetAncestor(w, GA_PARENT)) {
        if (w == GetDesktopWindow()) break;
        if (!IsWindowVisible(w) || !IsWindowEnabled(w)) return false;
        // Without WS_CHILD this is a top-level window, and nothing above it matters.
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) break;
    }
    return true;
}

bool ShownOnScreen(HWND hwnd) {
    return IsWindowVisible(hwnd) != FALSE;  // IsWindowVisible already looks at every ancestor
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

static BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
    // TRUE keeps the enumeration going to the next window.
    return TRUE;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> all;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    return all;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> all;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&all));
    return all;
}

// The parent is given for child windows alone, because GetParent answers the owner for a popup.
// The style is masked to 32 bits so that a set top bit does not print as a negative number.
std::string Describe(HWND hwnd) {
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
    RECT r{};
    GetWindowRect(hwnd, &r);
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    std::wstring cls = ClassOf(hwnd);
    JsonObject o;
    o.Add("hwnd", HwndText(hwnd))
        .Add("class", bv::Narrow(cls))
        .Add("text", bv::Narrow(TextOf(hwnd)))
        .Add("id", static_cast<int64_t>(GetDlgCtrlID(hwnd)))
        .Add("visible", ShownOnScreen(hwnd))
        .Add("enabled", IsWindowEnabled(hwnd) != FALSE)
        .Add("usable", Usable(hwnd))
        .Add("iconic", IsIconic(hwnd) != FALSE)
        .Add("pid", static_cast<int64_t>(pid))
        .Add("tid", static_cast<int64_t>(tid))
        .Add("style", static_cast<int64_t>(style & 0xFFFFFFFF))
        .Add("parent", HwndText((style & WS_CHILD) ? GetParent(hwnd) : nullptr))
        .Add("owner", HwndText(GetWindow(hwnd, GW_OWNER)))
        .Raw("rect", JsonArray()
                         .Push(std::to_string(r.left))
                         .Push(std::to_string(r.top))
                         .Push(std::to_string(r.right))
                         .Push(std::to_string(r.bottom))
                         .Str());
    // Window class names ignore case. "checked" is added when the button is of a checkable type
    // and has answered; the third state of a 3-state box gives false.
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        LRESULT check = 0;
        LONG type = style & BS_TYPEMASK;
        bool checkable = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
                         type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        if (checkable && SendTimed(hwnd, BM_GETCHECK, 0, 0, &check)) o.Add("checked", check == BST_CHECKED);
    }
    return o.Str();
}

namespace {

// The dialog box nearest to the window (itself or an ancestor) on the same thread.
HWND MarkerDialog(HWND hwnd) {
    DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    for (HWND w = hwnd; w && w != GetDesktopWindow(); w = GetAncestor(w, GA_PARENT)) {
        // Another thread has its own message queue, and a marker there would tell nothing about
        // this window's thread.
        if (GetWindowThreadProcessId(w, nullptr) != thread) break;
        if (ClassOf(w) == L"#32770") return w;
    }
    return nullptr;
}

constexpr WPARAM kMarkerId = 0x7FFE;  // an id no control uses

bool HasMarker(HWND dialog, UINT timeoutMs) {
    LRESULT def = 0;
    // The high word says whether there is a default at all, the low word is its id; both have to
    // match.
    return SendTimed(dialog, DM_GETDEFID, 0, 0, &def, timeoutMs) && HIWORD(def) == DC_HASDEFID && LOWORD(def) == kMarkerId;
}

}  // namespace

// The marker is a posted DM_SETDEFID that makes an unused id the default of the nearest dialog
// box, which the dialog reports (DM_GETDEFID); the old default is put back afterwards. A sent
// message cannot serve: a thread answers sent messages also in the middle of its work, whenever
// it waits on a message it sent to another thread. Windows outside dialog boxes fall back to
// two sent messages.
bool Settle(HWND hwnd, UINT timeoutMs) {
    HWND dialog = MarkerDialog(hwnd);
    if (!dialog) return SendTimed(hwnd, WM_NULL, 0, 0, nullptr, timeoutMs) && SendTimed(hwnd, WM_NULL, 0, 0, nullptr, timeoutMs);
    LRESULT before = 0;
    // Must come before the marker is posted, or the marker could be read as the old default.
    if (!SendTimed(dialog, DM_GETDEFID, 0, 0, &before, timeoutMs)) return false;
    // Queued behind the messages already posted to that thread, so once it shows, those have been
    // taken from the queue.
    if (!PostMessageW(dialog, DM_SETDEFID, kMarkerId, 0)) return false;
    DWORD start = GetTickCount();
    bool handled = false;
    for (;;) {
        if (HasMarker(dialog, timeoutMs)) {
            handled = true;
            break;
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // The total wait can exceed timeoutMs, as one HasMarker call may take that long by itself.
        if (!IsWindow(dialog) || GetTickCount() - start >= timeoutMs) break;
        Sleep(2);
    }
    WPARAM old = HIWORD(before) == DC_HASDEFID ? LOWORD(before) : 0;
    // Once the marker is handled, a sent message restores the default at once. Otherwise the
    // marker may still be queued and would overwrite a restore that was sent, so the restore is
    // posted to land behind it.
    if (handled) SendTimed(dialog, DM_SETDEFID, old, 0, nullptr, timeoutMs);
    else PostMessageW(dialog, DM_SETDEFID, old, 0);
    return handled;
}

// Sends one WM_NULL more than there were events, waiting for an answer before the next goes out: 4
// events make 5 messages. `events` fits the count PressChord returns; with -1 the loop is skipped
// and Settle alone decides.
bool SettleInput(HWND hwnd, int events, UINT timeoutMs) {
    for (int i = 0; i <= events; ++i) {
        if (!SendTimed(hwnd, WM_NULL, 0, 0, nullptr, timeoutMs)) return false;
    }
    return Settle(hwnd, timeoutMs);
}

}  // namespace bvdrive
