/*
 * Reads and operates list boxes, combo boxes, tab controls and progress bars in another process,
 * using timed messages so that a hung program cannot hold the driver for ever. The reading
 * functions build JSON and give an empty string when the control does not fit or answer. List
 * selection is set by message and then announced to the parent, since these controls stay silent
 * when changed that way. List messages are carried across processes by the system, but tab
 * structures are not and go through a RemoteBuffer in the target.
 */
#include "controls.h"

#include "json.h"
#include "remote_buffer.h"
#include "window_query.h"
#include "win/text.h"

#include <commctrl.h>

#include <vector>

namespace bvdrive {

namespace {

bool ClassIs(HWND hwnd, const wchar_t* name) {
    return _wcsicmp(ClassOf(hwnd).c_str(), name) == 0;
}

// Either style changes which messages apply: LB_GETSEL and LB_SETSEL work line by line, while the
// current-selection messages serve single-selection lists.
bool IsMultiSelect(HWND list) {
    return (GetWindowLongPtrW(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Asks for the length first and then for the text. An error answer is negative, for instance when
// the line has been removed in between, and leaves *out untouched.
bool LineText(HWND hwnd, bool combo, int index, std::string* out) {
    LRESULT length = 0;
    if (!SendTimed(hwnd, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0, &length) || length < 0) return false;
    // The reported length leaves out the terminator, so one more character is needed.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = 0;
    if (!SendTimed(hwnd, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()), &got) || got < 0)
        return false;
    // The reported length may exceed the real one, so the text is cut at its terminator.
    text.resize(wcsnlen(text.c_str(), text.size()));
    *out = bv::Narrow(text);
    return true;
}

// Gives -1 both when nothing answers and when the control reports an error, so callers need just
// one test.
LRESULT LineCount(HWND hwnd, bool combo) {
    LRESULT count = -1;
    if (!SendTimed(hwnd, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, &count)) return -1;
    return count;
}

// Reads every line; false when the list changed under the reading (the program works on it
// while it lets its window process messages).
bool ReadLines(HWND hwnd, bool combo, std::vector<std::string>* lines) {
    LRESULT count = LineCount(hwnd, combo);
    if (count < 0) return false;
    // A retry passes the same vector again, so lines from a broken reading must go first.
    lines->clear();
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (!LineText(hwnd, combo, i, &text)) return false;
        lines->push_back(text);
    }
    // Counting again catches lines added or removed meanwhile: 5 before and 6 after makes the
    // reading fail.
    return LineCount(hwnd, combo) == count;
}

}  // namespace

// ComboLBox is the class of the list that drops down from a combo box.
bool IsListBox(HWND hwnd) { return ClassIs(hwnd, L"ListBox") || ClassIs(hwnd, L"ComboLBox"); }
bool IsComboBox(HWND hwnd) { return ClassIs(hwnd, L"ComboBox"); }
bool IsTabControl(HWND hwnd) { return ClassIs(hwnd, WC_TABCONTROLW); }

bool NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    // The control's handle in the last parameter marks this as a control notice and not a menu
    // command. Posting keeps the driver free if the parent's handler opens a modal box.
    return parent && PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

std::string ListContents(HWND hwnd) {
    bool combo = IsComboBox(hwnd);
    if (!combo && !IsListBox(hwnd)) return {};
    std::vector<std::string> lines;
    // Allows 41 readings with 40 pauses of 50 ms, so a list that keeps changing is given up after
    // about 2 seconds plus the time of reading.
    for (int attempt = 0; !ReadLines(hwnd, combo, &lines); ++attempt) {
        if (attempt == 40) return {};
        Sleep(50);
    }
    LRESULT count = static_cast<LRESULT>(lines.size());
    JsonArray items;
    for (const auto& line : lines) items.PushText(line);
    JsonArray selected;
    if (combo) {
        // Starting from the error value makes an unanswered query read as nothing selected. The
        // result is an array in either case: [] or, say, [3].
        LRESULT sel = CB_ERR;
        SendTimed(hwnd, CB_GETCURSEL, 0, 0, &sel);
        if (sel >= 0) selected.Push(std::to_string(sel));
    } else if (IsMultiSelect(hwnd)) {
        for (int i = 0; i < count; ++i) {
            LRESULT on = 0;
            if (SendTimed(hwnd, LB_GETSEL, i, 0, &on) && on > 0) selected.Push(std::to_string(i));
        }
    } else {
        LRESULT sel = LB_ERR;
        SendTimed(hwnd, LB_GETCURSEL, 0, 0, &sel);
        if (sel >= 0) selected.Push(std::to_string(sel));
    }
    return JsonObject()
        .Add("count", static_cast<int64_t>(count))
        .Raw("items", items.Str())
        .Raw("selected", selected.Str())
        .Str();
}

bool SelectListLine(HWND hwnd, int index) {
    if (IsComboBox(hwnd)) {
        LRESULT r = 0;
        // Clearing with -1 makes the control return its error value even on success, so the result
        // is compared only for a real index.
        if (!SendTimed(hwnd, CB_SETCURSEL, index, 0, &r) || (index >= 0 && r != index)) return false;
        return NotifyParent(hwnd, CBN_SELCHANGE);
    }
    if (!IsListBox(hwnd)) return false;
    LRESULT r = 0;
    if (IsMultiSelect(hwnd)) {
        // For a real index the flag is 1 and that line joins the selection. For -1 the flag is 0
        // and the index means all lines, which clears them.
        if (!SendTimed(hwnd, LB_SETSEL, index >= 0, index, &r) || r == LB_ERR) return false;
        if (index >= 0) SendTimed(hwnd, LB_SETCARETINDEX, index, FALSE, nullptr);
    } else {
        // As with the combo box, an error answer to -1 is expected and accepted.
        if (!SendTimed(hwnd, LB_SETCURSEL, index, 0, &r) || (index >= 0 && r == LB_ERR)) return false;
    }
    // A click notifies only lists that ask for it.
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & LBS_NOTIFY) return NotifyParent(hwnd, LBN_SELCHANGE);
    return true;
}

bool DoubleClickListLine(HWND hwnd, int index) {
    // The selection notice is posted first and the double-click notice after it, so the parent
    // sees them in the order a mouse would cause.
    if (!SelectListLine(hwnd, index)) return false;
    if (IsComboBox(hwnd)) return NotifyParent(hwnd, CBN_DBLCLK);
    return NotifyParent(hwnd, LBN_DBLCLK);
}

std::string TabContents(HWND tabs) {
    LRESULT count = 0, current = -1;
    if (!SendTimed(tabs, TCM_GETITEMCOUNT, 0, 0, &count)) return {};
    SendTimed(tabs, TCM_GETCURSEL, 0, 0, &current);
    constexpr size_t kTextChars = 512;
    // Rounds the structure size up to a multiple of 16 so the text behind it is aligned: 40 bytes
    // put the text at offset 48.
    constexpr size_t kTextOffset = (sizeof(TCITEMW) + 15) & ~size_t{15};
    RemoteBuffer remote(tabs, kTextOffset + kTextChars * sizeof(wchar_t));
    JsonArray items;
    for (int i = 0; i < count; ++i) {
        std::wstring text;
        // Without remote memory each tab still gets an empty text, so the number of items matches
        // the count.
        if (remote) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = static_cast<wchar_t*>(remote.At(kTextOffset));
            item.cchTextMax = kTextChars;
            // The buffer is shared by all tabs, so the previous tab's text must be wiped before
            // the next query.
            wchar_t empty = 0;
            remote.Write(kTextOffset, &empty, sizeof empty);
            LRESULT ok = 0;
            if (remote.Write(0, &item, sizeof item) && SendTimed(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(remote.At(0)), &ok) && ok) {
                // The control may point pszText at its own copy: follow what it wrote back.
                TCITEMW back{};
                remote.Read(0, &back, sizeof back);
                std::vector<wchar_t> buf(kTextChars, 0);
                if (back.pszText == item.pszText) {
                    remote.Read(kTextOffset, buf.data(), kTextChars * sizeof(wchar_t));
                    // Forces an end to the text even if the control filled the whole buffer
                    // without a terminator.
                    buf.back() = 0;
                    text = buf.data();
                }
            }
        }
        items.PushText(bv::Narrow(text));
    }
    return JsonObject()
        .Add("count", static_cast<int64_t>(count))
        .Add("current", static_cast<int64_t>(current))
        .Raw("items", items.Str())
        .Str();
}

int SelectTab(HWND tabs, int index) {
    LRESULT current = -1;
    // Moving the focus makes the control send its change notices, which TCM_SETCURSEL would not.
    // In a tab control with button style it moves only the focus, and then the click below is
    // needed.
    PostMessageW(tabs, TCM_SETCURFOCUS, index, 0);
    Settle(tabs);
    SendTimed(tabs, TCM_GETCURSEL, 0, 0, &current);
    if (current == index) return index;
    // Fall back to a click in the middle of the tab.
    RemoteBuffer remote(tabs, sizeof(RECT));
    LRESULT ok = 0;
    RECT r{};
    // The control writes the rectangle in its own process, so it is received in remote memory and
    // copied back.
    if (remote && SendTimed(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote.At(0)), &ok) && ok &&
        remote.Read(0, &r, sizeof r)) {
        // A tab from 100 to 160 across and 2 to 22 down is clicked at (130, 12).
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(tabs, WM_LBUTTONUP, 0, at);
        Settle(tabs);
    }
    SendTimed(tabs, TCM_GETCURSEL, 0, 0, &current);
    return static_cast<int>(current);
}

std::string ProgressContents(HWND bar) {
    LRESULT pos = 0, low = 0, high = 0;
    if (!SendTimed(bar, PBM_GETPOS, 0, 0, &pos)) return {};
    // TRUE asks for the lower limit and FALSE for the upper. With a null structure pointer the
    // limit comes back as the result, so no remote memory is needed.
    SendTimed(bar, PBM_GETRANGE, TRUE, 0, &low);
    SendTimed(bar, PBM_GETRANGE, FALSE, 0, &high);
    return JsonObject().Add("pos", static_cast<int64_t>(pos)).Add("min", static_cast<int64_t>(low)).Add("max", static_cast<int64_t>(high)).Str();
}

}  // namespace bvdrive
