/*
 * Turns one text request into work on the windows of another process and a JSON answer. RunCommand
 * looks up the first word in a static table and hands the whole request to the handler found, so a
 * handler's own arguments start at index 1. A typical handler checks its window handle, posts
 * messages or sends them with a time limit, waits for the target to settle, and reports. Handlers
 * refuse a request by calling Fail, whose exception passes through RunCommand to its caller.
 * Window handles travel as text: one answer prints them and a later request passes them back.
 */
#include "commands.h"

#include "controls.h"
#include "dialogs.h"
#include "json.h"
#include "keys.h"
#include "menus.h"
#include "probe.h"
#include "remote_buffer.h"
#include "tree_view.h"
#include "window_query.h"
#include "win/text.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

namespace bvdrive {

namespace {

using Args = std::vector<std::string>;

// The compiler is not told that this never returns, so a function that ends in a call to it still
// needs a return statement, as CmdFindText has.
void Fail(const std::string& why) { throw std::runtime_error(why); }

// The result refers into the request itself and lives only as long as it does. Only the position
// is checked, so an empty string passes as a given argument.
const std::string& Arg(const Args& a, size_t i, const char* what) {
    if (i >= a.size()) Fail(std::string("missing argument: ") + what);
    return a[i];
}

// The fallback applies only when the request is too short. To reach a later option the earlier
// ones must be filled in, and an empty string given for a number reads as 0: a close request with
// "" as its timeout waits 0 ms, not 3000.
std::string OptArg(const Args& a, size_t i, const std::string& fallback = {}) {
    return i < a.size() ? a[i] : fallback;
}

// Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. Reading stops at the
// first character that does not fit, so "12ab" is 12, and text without digits gives 0 instead of
// an error.
long long Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

// The check holds only for this moment: the window belongs to another process and may close before
// the handler uses it.
HWND Window(const Args& a, size_t i) {
    HWND hwnd = ParseHwnd(Arg(a, i, "window"));
    if (!IsWindow(hwnd)) Fail("no such window: " + a[i]);
    return hwnd;
}

// Empty pieces are dropped, so ",A,,B" gives two handles and "" gives none. The handles are not
// checked for existence, so the list may name windows that have closed since.
std::vector<HWND> HwndList(const std::string& csv) {
    std::vector<HWND> out;
    size_t start = 0;
    while (start < csv.size()) {
        size_t comma = csv.find(',', start);
        if (comma == std::string::npos) comma = csv.size();
        if (comma > start) out.push_back(ParseHwnd(csv.substr(start, comma - start)));
        start = comma + 1;
    }
    return out;
}

std::string Bool(bool b) { return b ? "true" : "false"; }

// Polls until the test holds or the time is up.
bool WaitFor(DWORD timeoutMs, const std::function<bool()>& test) {
    // The test runs before the clock is read, so a timeout of 0 still gives one try. A slow test
    // can carry the wait past the timeout.
    DWORD start = GetTickCount();
    for (;;) {
        if (test()) return true;
        // Unsigned subtraction survives the wrap of the tick counter: a start of 0xFFFFFFF0 and a
        // reading of 0x10 give 32 ms.
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(30);
    }
}

// An empty title, an empty or "*" class and a pid of 0 each switch their filter off. Title and
// class must otherwise be equal to the letter, case included. The driver's own windows are refused
// whatever the filters say.
bool TitleMatches(HWND w, const std::string& title, const std::string& cls, DWORD pid) {
    if (!title.empty() && bv::Narrow(TextOf(w)) != title) return false;
    if (!cls.empty() && cls != "*" && bv::Narrow(ClassOf(w)) != cls) return false;
    if (pid != 0 && ProcessOf(w) != pid) return false;
    return ProcessOf(w) != GetCurrentProcessId();
}

// The word "force" at index forceAt skips all the checks. Otherwise the checks run from the most
// telling cause to the least, so that the error names the modal box when there is one.
void RequireUsable(HWND hwnd, const Args& a, size_t forceAt) {
    if (OptArg(a, forceAt) == "force") return;
    if (!IsWindowVisible(hwnd)) Fail("window is hidden");
    // Disabling a top window does not mark its children as disabled, so the root has to be asked
    // separately from the control.
    if (!IsWindowEnabled(GetAncestor(hwnd, GA_ROOT))) Fail("window is disabled: its top window is disabled (a modal box open?)");
    if (!Usable(hwnd)) Fail("window is disabled");
}

// A target that did not settle in time is reported as false and not thrown, because the action
// itself has already been issued.
std::string Settled(bool settled) { return JsonObject().Add("settled", settled).Str(); }

// ---- windows ----

std::string CmdWindows(const Args& a) {
    std::string title = OptArg(a, 1), cls = OptArg(a, 2);
    DWORD pid = static_cast<DWORD>(Number(OptArg(a, 3, "0")));
    // Hidden windows are left out unless the fourth argument is "all".
    bool all = OptArg(a, 4) == "all";
    JsonArray list;
    for (HWND w : TopLevelWindows()) {
        if ((all || IsWindowVisible(w)) && TitleMatches(w, title, cls, pid)) list.Push(Describe(w));
    }
    return list.Str();
}

std::string CmdWaitWindow(const Args& a) {
    // The title has to be present but may be empty, which allows waiting on the class or process
    // alone.
    std::string title = Arg(a, 1, "title"), cls = OptArg(a, 2);
    DWORD pid = static_cast<DWORD>(Number(OptArg(a, 3, "0")));
    DWORD timeout = static_cast<DWORD>(Number(OptArg(a, 4, "10000")));
    HWND found = nullptr;
    // The windows are listed afresh on each try, so one created during the wait is seen. The first
    // match ends the wait.
    WaitFor(timeout, [&] {
        for (HWND w : TopLevelWindows()) {
            if (IsWindowVisible(w) && TitleMatches(w, title, cls, pid)) { found = w; return true; }
        }
        return false;
    });
    if (!found) Fail("no window titled \"" + title + "\"");
    return Describe(found);
}

std::string CmdWaitGone(const Args& a) {
    // Parsed without the existence check of Window, because a window that has already gone is a
    // success here. Running out of time answers false and is not an error.
    HWND hwnd = ParseHwnd(Arg(a, 1, "window"));
    DWORD timeout = static_cast<DWORD>(Number(OptArg(a, 2, "5000")));
    bool gone = WaitFor(timeout, [&] { return !IsWindow(hwnd); });
    return JsonObject().Add("gone", gone).Str();
}

std::string CmdInfo(const Args& a) { return Describe(Window(a, 1)); }

std::string CmdChildren(const Args& a) {
    JsonArray list;
    for (HWND w : Descendants(Window(a, 1))) list.Push(Describe(w));
    return list.Str();
}

std::string CmdFind(const Args& a) {
    HWND parent = Window(a, 1);
    long long id = Number(Arg(a, 2, "control id"));
    // Several controls can share an id. A visible one wins wherever it stands, and the first
    // hidden one is kept for when none is visible: with a hidden and then a visible control of id
    // 100, the second is described.
    HWND hidden = nullptr;
    for (HWND w : Descendants(parent)) {
        if (GetDlgCtrlID(w) != id) continue;
        if (IsWindowVisible(w)) return Describe(w);
        if (!hidden) hidden = w;
    }
    if (!hidden) Fail("no control with id " + a[2]);
    return Describe(hidden);
}

std::string CmdFindText(const Args& a) {
    HWND parent = Window(a, 1);
    std::string cls = Arg(a, 2, "class");
    std::wstring text = bv::Widen(Arg(a, 3, "text"));
    for (HWND w : Descendants(parent)) {
        // Class names are compared without regard to case, and "*" accepts any class. Visibility
        // is not tested, so a hidden control can be the match.
        if (cls != "*" && _wcsicmp(ClassOf(w).c_str(), bv::Widen(cls).c_str()) != 0) continue;
        if (SameCaption(TextOf(w), text)) return Describe(w);
    }
    Fail("no control with text \"" + a[3] + "\"");
    return {};
}

std::string CmdForeground(const Args&) {
    HWND w = GetForegroundWindow();
    // No window may be in the foreground, for instance while activation moves between windows; the
    // answer is then a JSON null.
    return w ? Describe(w) : "null";
}

std::string CmdShow(const Args& a) {
    HWND hwnd = Window(a, 1);
    std::string how = Arg(a, 2, "minimize|restore|show|hide");
    // Any word other than the first three falls through to SW_SHOW.
    int cmd = how == "minimize" ? SW_MINIMIZE : how == "restore" ? SW_RESTORE : how == "hide" ? SW_HIDE : SW_SHOW;
    // The asynchronous call leaves the work to the window's own thread, so a busy target cannot
    // block the driver here. Settle then gives it time to act.
    ShowWindowAsync(hwnd, cmd);
    return Settled(Settle(hwnd));
}

std::string CmdClose(const Args& a) {
    HWND hwnd = Window(a, 1);
    DWORD timeout = static_cast<DWORD>(Number(OptArg(a, 2, "3000")));
    // With "sys" the request takes the way of the close box, which default handling turns into
    // WM_CLOSE. Both forms are posted, since a program may answer with a modal box and a plain
    // send would hang until that box closed. A window that stays open gives "gone": false.
    if (OptArg(a, 3) == "sys") PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    else PostMessageW(hwnd, WM_CLOSE, 0, 0);
    bool gone = WaitFor(timeout, [&] { return !IsWindow(hwnd); });
    return JsonObject().Add("gone", gone).Str();
}

// ---- texts and states ----

std::string CmdGetText(const Args& a) { return JsonQuote(bv::Narrow(TextOf(Window(a, 1)))); }

std::string CmdSetText(const Args& a) {
    HWND hwnd = Window(a, 1);
    std::wstring text = bv::Widen(Arg(a, 2, "text"));
    LRESULT r = 0;
    // The system carries the text of WM_SETTEXT across processes, so a pointer into the driver's
    // own memory works. No answer is an error, while a refusal by the control comes back as false.
    if (!SendTimed(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &r)) Fail("WM_SETTEXT got no answer");
    return Bool(r != 0);
}

std::string CmdType(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    // Typing goes after the text already there, as after a click at its end.
    if (_wcsicmp(ClassOf(hwnd).c_str(), L"Edit") == 0) {
        LRESULT length = 0;
        SendTimed(hwnd, WM_GETTEXTLENGTH, 0, 0, &length);
        // Equal start and end make an empty selection, so the typed characters are inserted and
        // replace nothing.
        SendTimed(hwnd, EM_SETSEL, length, length, nullptr);
    }
    std::wstring text = bv::Widen(Arg(a, 2, "text"));
    // Each UTF-16 unit is posted as its own message, so a character outside the basic plane takes
    // two. No key-down messages are posted, so code that watches for those does not react; CmdKey
    // and CmdPostKey deal in keys.
    for (wchar_t c : text) PostMessageW(hwnd, WM_CHAR, c, 1);
    return Settled(Settle(hwnd));
}

std::string CmdClick(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 2);
    if (_wcsicmp(ClassOf(hwnd).c_str(), L"Button") == 0) {
        // BM_CLICK makes the button go through press, release and the notice to its parent. It is
        // posted because the handler behind the button may open a modal box and not return until
        // that closes.
        PostMessageW(hwnd, BM_CLICK, 0, 0);
    } else {
        RECT r{};
        GetClientRect(hwnd, &r);
        // Mouse messages carry client coordinates, so half the width and height is the middle: a
        // client area of 200 by 40 is clicked at (100, 20).
        LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    }
    return Settled(Settle(hwnd));
}

std::string CmdSetCheck(const Args& a) {
    HWND hwnd = Window(a, 1);
    LRESULT wanted = Number(Arg(a, 2, "0|1")) ? BST_CHECKED : BST_UNCHECKED;
    LRESULT state = 0;
    if (!SendTimed(hwnd, BM_GETCHECK, 0, 0, &state)) Fail("BM_GETCHECK got no answer");
    // A box already in the wanted state is left alone, which also means a disabled one raises no
    // error. Otherwise it gets a single click and is read again, so the answer is the state really
    // reached. A three-state box may need more than one click to get there.
    if (state != wanted) {
        RequireUsable(hwnd, a, 3);
        PostMessageW(hwnd, BM_CLICK, 0, 0);
        Settle(hwnd);
        SendTimed(hwnd, BM_GETCHECK, 0, 0, &state);
    }
    return Bool(state == BST_CHECKED);
}

// ---- lists, tabs, bars ----

std::string CmdList(const Args& a) {
    std::string json = ListContents(Window(a, 1));
    // An empty string is a safe failure sign because a list without lines still yields a JSON
    // object. The tree, tab and progress handlers rely on the same convention.
    if (json.empty()) Fail("not a list box or combo box, or its lines kept changing");
    return json;
}

std::string CmdTree(const Args& a) {
    std::string json = TreeContents(Window(a, 1));
    if (json.empty()) Fail("not a tree view");
    return json;
}

std::string CmdTreeExpand(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    if (!ExpandTreeItem(hwnd, Number(Arg(a, 2, "item")))) Fail("cannot open item " + a[2]);
    return Settled(Settle(hwnd));
}

std::string CmdTreeCheck(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    if (!ClickTreeCheckBox(hwnd, Number(Arg(a, 2, "item")))) Fail("cannot click the check box of item " + a[2]);
    return Settled(Settle(hwnd));
}

std::string CmdListSelect(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    if (!SelectListLine(hwnd, static_cast<int>(Number(Arg(a, 2, "index"))))) Fail("cannot select line " + a[2]);
    return Settled(Settle(hwnd));
}

std::string CmdListDblClick(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    if (!DoubleClickListLine(hwnd, static_cast<int>(Number(Arg(a, 2, "index"))))) Fail("cannot select line " + a[2]);
    return Settled(Settle(hwnd));
}

std::string CmdTabs(const Args& a) {
    std::string json = TabContents(Window(a, 1));
    if (json.empty()) Fail("not a tab control");
    return json;
}

std::string CmdTabSelect(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    // Answers with the tab selected afterwards, which can differ from the one asked for if the
    // program refuses the change. The caller has to compare.
    return std::to_string(SelectTab(hwnd, static_cast<int>(Number(Arg(a, 2, "index")))));
}

std::string CmdProgress(const Args& a) {
    std::string json = ProgressContents(Window(a, 1));
    if (json.empty()) Fail("progress bar did not answer");
    return json;
}

// ---- commands, keys, raw messages ----

std::string CmdCommand(const Args& a) {
    HWND hwnd = Window(a, 1);
    WORD id = static_cast<WORD>(Number(Arg(a, 2, "command id")));
    WORD code = static_cast<WORD>(Number(OptArg(a, 3, "0")));
    // The id goes in the low word and the code in the high word: id 100 with code 1 gives 0x10064.
    // A code of 0 with a null control handle is what a menu choice looks like to the window.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, code), 0);
    return Settled(Settle(hwnd));
}

std::string CmdKey(const Args& a) {
    HWND hwnd = Window(a, 1);
    auto chord = ParseKeyChord(Arg(a, 2, "key"));
    if (!chord) Fail("unknown key: " + a[2]);
    int events = PressChord(hwnd, *chord);
    // A negative count means the keys were not sent. Otherwise the count goes to SettleInput, so
    // that the wait can take the sent events into account.
    if (events < 0) Fail("could not focus the control or send input");
    return Settled(SettleInput(hwnd, events));
}

std::string CmdPostKey(const Args& a) {
    HWND hwnd = Window(a, 1);
    auto chord = ParseKeyChord(Arg(a, 2, "key"));
    if (!chord) Fail("unknown key: " + a[2]);
    // PostChord reports neither failure nor a count here, so plain Settle does the waiting.
    PostChord(hwnd, *chord);
    return Settled(Settle(hwnd));
}

std::string CmdFocus(const Args& a) { return Bool(FocusControl(Window(a, 1))); }

std::string CmdPost(const Args& a) {
    HWND hwnd = Window(a, 1);
    bool ok = PostMessageW(hwnd, static_cast<UINT>(Number(Arg(a, 2, "msg"))), static_cast<WPARAM>(Number(OptArg(a, 3, "0"))),
                           static_cast<LPARAM>(Number(OptArg(a, 4, "0"))));
    // True says only that the message was queued, not that the window handled it.
    return Bool(ok);
}

std::string CmdSend(const Args& a) {
    HWND hwnd = Window(a, 1);
    LRESULT r = 0;
    // Unlike CmdPost this waits for the window's result. An answer of 0 is returned as "0", so it
    // stays distinct from no answer, which is an error.
    if (!SendTimed(hwnd, static_cast<UINT>(Number(Arg(a, 2, "msg"))), static_cast<WPARAM>(Number(OptArg(a, 3, "0"))),
                   static_cast<LPARAM>(Number(OptArg(a, 4, "0"))), &r))
        Fail("no answer");
    return std::to_string(static_cast<long long>(r));
}

std::string CmdSettle(const Args& a) { return Settled(Settle(Window(a, 1), static_cast<UINT>(Number(OptArg(a, 2, "5000"))))); }

// ---- dialog boxes ----

std::string CmdDialogs(const Args& a) {
    DWORD pid = static_cast<DWORD>(Number(OptArg(a, 1, "0")));
    JsonArray list;
    for (HWND d : FindDialogs(pid, HwndList(OptArg(a, 2)), bv::Widen(OptArg(a, 3)))) list.Push(DescribeDialog(d));
    return list.Str();
}

std::string CmdWaitDialog(const Args& a) {
    DWORD pid = static_cast<DWORD>(Number(Arg(a, 1, "pid")));
    DWORD timeout = static_cast<DWORD>(Number(OptArg(a, 2, "5000")));
    // Listing the boxes already open makes the wait pass over them and stop only at another one.
    auto excluded = HwndList(OptArg(a, 3));
    std::wstring caption = bv::Widen(OptArg(a, 4));
    HWND found = nullptr;
    WaitFor(timeout, [&] {
        auto dialogs = FindDialogs(pid, excluded, caption);
        if (dialogs.empty()) return false;
        found = dialogs.front();
        return true;
    });
    if (!found) Fail("no dialog box appeared");
    // Let the box finish filling its controls before reading them.
    Settle(found, 2000);
    return DescribeDialog(found);
}

std::string CmdPress(const Args& a) {
    HWND dialog = Window(a, 1);
    std::string which = Arg(a, 2, "button");
    DWORD timeout = static_cast<DWORD>(Number(OptArg(a, 3, "5000")));
    int id = 0;
    // The owner has to be read before the click, since it can no longer be asked for once the box
    // is destroyed.
    HWND owner = GetWindow(dialog, GW_OWNER);
    // There are three outcomes: a real button, which gets a click; an id without a button, which
    // is sent as a command; and neither, which is an error. The second lets "cancel" reach a box
    // that has no such button, much as the Escape key does.
    HWND button = FindDialogButton(dialog, which, &id);
    if (button) {
        if (!Usable(button)) Fail("button is disabled: " + which);
        PostMessageW(button, BM_CLICK, 0, 0);
    } else if (id != 0) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    } else {
        Fail("no button " + which);
    }
    // A hidden box counts as gone too, because a program may keep its box for later use instead of
    // destroying it.
    bool gone = WaitFor(timeout, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
    // The code that showed the box goes on with the answer: let it finish (or reach its next box).
    bool settled = gone && owner && IsWindow(owner) ? Settle(owner) : gone;
    return JsonObject().Add("gone", gone).Add("settled", settled).Add("id", static_cast<int64_t>(id)).Str();
}

// Points a folder browser (SHBrowseForFolder) at a folder, as a user clicking through its tree.
std::string CmdBrowseSelect(const Args& a) {
    HWND dialog = Window(a, 1);
    std::wstring path = bv::Widen(Arg(a, 2, "folder"));
    // The system does not carry the pointers of this message across processes, so the path must
    // lie in the dialog's own memory. The size includes the terminator: 10 characters take 22
    // bytes.
    RemoteBuffer remote(dialog, (path.size() + 1) * sizeof(wchar_t));
    if (!remote || !remote.Write(0, path.c_str(), (path.size() + 1) * sizeof(wchar_t))) Fail("cannot reach the dialog's memory");
    // TRUE tells the browser that the pointer is a path string and not an item id list.
    if (!SendTimed(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote.At(0)), nullptr)) Fail("the dialog did not answer");
    return Settled(Settle(dialog));
}

// ---- popup menus ----

HWND WaitPopup(DWORD pid, DWORD timeout) {
    HWND popup = nullptr;
    // The assignment inside the test keeps the handle for use after the wait. The search goes by
    // process, so the popup need not come from a particular window.
    WaitFor(timeout, [&] { return (popup = FindPopupMenu(pid)) != nullptr; });
    if (!popup) Fail("no popup menu appeared");
    return popup;
}

std::string CmdContextMenu(const Args& a) {
    HWND hwnd = Window(a, 1);
    RequireUsable(hwnd, a, 3);
    RequestContextMenu(hwnd);
    // The outcome is ignored because the wait for the popup decides between success and failure.
    Settle(hwnd);
    return DescribePopupMenu(WaitPopup(ProcessOf(hwnd), static_cast<DWORD>(Number(OptArg(a, 2, "3000")))));
}

std::string CmdPopupMenu(const Args& a) {
    return DescribePopupMenu(WaitPopup(static_cast<DWORD>(Number(Arg(a, 1, "pid"))), static_cast<DWORD>(Number(OptArg(a, 2, "3000")))));
}

std::string CmdMenuChoose(const Args& a) {
    HWND popup = Window(a, 1);
    std::string which = Arg(a, 2, "line index or -1 to dismiss");
    // Dismissal is recognised by the text, so only "-1" exactly has that meaning; other words are
    // read as a line index.
    bool ok = which == "-1" ? DismissPopupMenu(popup) : ChoosePopupLine(popup, static_cast<int>(Number(which)));
    if (!ok) Fail("no menu line " + which);
    bool gone = WaitFor(3000, [&] { return !IsWindow(popup) || !IsWindowVisible(popup); });
    return JsonObject().Add("gone", gone).Str();
}

// ---- responsiveness ----

std::string CmdProbeStart(const Args& a) {
    StartProbe(Window(a, 1), static_cast<DWORD>(Number(OptArg(a, 2, "50"))));
    return "true";
}

std::string CmdProbeStop(const Args&) { return StopProbe(); }

// The table is built on the first call. A new command needs its handler defined above and a row
// here. Handlers must return finished JSON, which is why the answer to ping carries its own
// quotes.
const std::map<std::string, std::function<std::string(const Args&)>>& Table() {
    static const std::map<std::string, std::function<std::string(const Args&)>> table = {
        {"ping", [](const Args&) { return std::string("\"pong\""); }},
        {"windows", CmdWindows},
        {"wait-window", CmdWaitWindow},
        {"wait-gone", CmdWaitGone},
        {"info", CmdInfo},
        {"children", CmdChildren},
        {"find", CmdFind},
        {"find-text", CmdFindText},
        {"foreground", CmdForeground},
        {"show", CmdShow},
        {"close", CmdClose},
        {"get-text", CmdGetText},
        {"set-text", CmdSetText},
        {"type", CmdType},
        {"click", CmdClick},
        {"set-check", CmdSetCheck},
        {"list", CmdList},
        {"list-select", CmdListSelect},
        {"tree", CmdTree},
        {"tree-expand", CmdTreeExpand},
        {"tree-check", CmdTreeCheck},
        {"list-dblclick", CmdListDblClick},
        {"tabs", CmdTabs},
        {"tab-select", CmdTabSelect},
        {"progress", CmdProgress},
        {"command", CmdCommand},
        {"key", CmdKey},
        {"post-key", CmdPostKey},
        {"focus", CmdFocus},
        {"post", CmdPost},
        {"send", CmdSend},
        {"settle", CmdSettle},
        {"dialogs", CmdDialogs},
        {"wait-dialog", CmdWaitDialog},
        {"press", CmdPress},
        {"browse-select", CmdBrowseSelect},
        {"context-menu", CmdContextMenu},
        {"popup-menu", CmdPopupMenu},
        {"menu-choose", CmdMenuChoose},
        {"probe-start", CmdProbeStart},
        {"probe-stop", CmdProbeStop},
    };
    return table;
}

}  // namespace

std::string RunCommand(const std::vector<std::string>& request) {
    const auto& table = Table();
    auto it = table.find(request.at(0));
    // Names are matched exactly, so "Ping" is unknown while "ping" is found.
    if (it == table.end()) Fail("unknown command: " + request[0]);
    return it->second(request);
}

}  // namespace bvdrive
