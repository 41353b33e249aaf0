/*
 * Reads and operates a tree view that lives in another process. Where a message takes a pointer,
 * the structure is written into a RemoteBuffer, the message is sent with the address valid over
 * there, and the result is copied back. TreeContents follows the tree's sibling and child links,
 * while ClickTreeCheckBox finds the box by hit testing and clicks it with real mouse input.
 */
#include "tree_view.h"

#include <commctrl.h>

#include "json.h"
#include "keys.h"
#include "remote_buffer.h"
#include "win/text.h"

namespace bvdrive {

namespace {

// Text room in characters, the terminating null included. TreeContents sizes its buffer as one
// TVITEMW plus this much text, and ReadItem relies on that layout.
constexpr size_t kTextChars = 520;

struct Item {
    HTREEITEM handle;
    std::wstring text;
    bool checked = false, expanded = false;
};

bool ReadItem(HWND tree, const RemoteBuffer& buffer, HTREEITEM handle, Item& out) {
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
    item.hItem = handle;
    item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
    // The tree writes the text through this pointer, so it must be an address in the tree's
    // process: just behind the structure.
    item.pszText = static_cast<wchar_t*>(buffer.At(sizeof(TVITEMW)));
    item.cchTextMax = int(kTextChars);
    if (!buffer.Write(0, &item, sizeof item)) return false;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(buffer.At(0)))) return false;
    std::wstring text(kTextChars, L'\0');
    if (!buffer.Read(0, &item, sizeof item) || !buffer.Read(sizeof(TVITEMW), text.data(), kTextChars * sizeof(wchar_t)))
        return false;
    text.resize(wcsnlen(text.c_str(), kTextChars));
    out.handle = handle;
    out.text = text;
    // The state image number sits in bits 12 to 15; for standard check boxes 1 is clear and 2 is
    // checked, so 0x2000 >> 12 gives 2.
    out.checked = ((item.state & TVIS_STATEIMAGEMASK) >> 12) == 2;
    out.expanded = (item.state & TVIS_EXPANDED) != 0;
    return true;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
    return HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, how, LPARAM(item)));
}

// Writes a parent before its children and goes one call deeper per level. An item that cannot be
// read is left out together with its children, while its siblings still follow.
void Walk(HWND tree, const RemoteBuffer& buffer, HTREEITEM first, HTREEITEM parent, int level, JsonArray& out) {
    for (HTREEITEM at = first; at; at = Next(tree, at, TVGN_NEXT)) {
        Item item;
        if (!ReadItem(tree, buffer, at, item)) continue;
        out.Push(JsonObject()
                     .Add("item", int64_t(reinterpret_cast<intptr_t>(at)))
                     .Add("parent", int64_t(reinterpret_cast<intptr_t>(parent)))
                     .Add("level", level)
                     .Add("text", bv::Narrow(item.text))
                     .Add("checked", item.checked)
                     .Add("expanded", item.expanded)
                     .Str());
        Walk(tree, buffer, Next(tree, at, TVGN_CHILD), at, level + 1, out);
    }
}

}  // namespace

bool IsTreeView(HWND hwnd) {
    wchar_t cls[64] = L"";
    GetClassNameW(hwnd, cls, 64);
    return lstrcmpiW(cls, WC_TREEVIEWW) == 0;
}

std::string TreeContents(HWND tree) {
    if (!IsTreeView(tree)) return {};
    RemoteBuffer buffer(tree, sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
    if (!buffer) return {};
    JsonArray items;
    Walk(tree, buffer, Next(tree, nullptr, TVGN_ROOT), nullptr, 0, items);
    return items.Str();
}

bool ExpandTreeItem(HWND tree, long long item) {
    if (!IsTreeView(tree)) return false;
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item));
    // Says that the window is a tree view; the results of the two messages are not looked at.
    return true;
}

bool ClickTreeCheckBox(HWND tree, long long item) {
    if (!IsTreeView(tree)) return false;
    // The rectangle lies at the start and the hit test structure behind it, so one allocation
    // serves both steps.
    RemoteBuffer buffer(tree, sizeof(RECT) + sizeof(TVHITTESTINFO));
    if (!buffer) return false;
    // The click goes to a place on the screen, so the item is scrolled into view before its
    // position is read.
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(item));
    // The text's rectangle; the box lies left of it (left of the icon too, when there is one).
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = HTREEITEM(item);
    // The message expects the item handle in the first bytes of the rectangle it will fill; TRUE
    // asks for the text part instead of the whole line.
    if (!buffer.Write(0, &rect, sizeof rect) || !SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(buffer.At(0))) ||
        !buffer.Read(0, &rect, sizeof rect))
        return false;
    const int y = (rect.top + rect.bottom) / 2;
    // Goes left pixel by pixel until the tree reports this item's state icon. With text from 60
    // and a box from 20 to 35, x runs from 59 down to 35 and the click lands at 32.
    for (int x = rect.left - 1; x >= 0; --x) {
        TVHITTESTINFO hit{};
        hit.pt = {x, y};
        if (!buffer.Write(sizeof(RECT), &hit, sizeof hit)) return false;
        SendMessageW(tree, TVM_HITTEST, 0, LPARAM(buffer.At(sizeof(RECT))));
        buffer.Read(sizeof(RECT), &hit, sizeof hit);
        if (!(hit.flags & TVHT_ONITEMSTATEICON) || hit.hItem != HTREEITEM(item)) continue;
        // A few pixels further into the box, then a real click there.
        POINT point{x - 3, y};
        ClientToScreen(tree, &point);
        // Injected clicks go to whatever is under the cursor, so the tree's window is brought to
        // the front first.
        FocusControl(tree);
        SetCursorPos(point.x, point.y);
        INPUT clicks[2]{};
        clicks[0].type = clicks[1].type = INPUT_MOUSE;
        // No move flag and no coordinates: the button acts where SetCursorPos put the cursor.
        clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        return SendInput(2, clicks, sizeof(INPUT)) == 2;
    }
    return false;
}

}  // namespace bvdrive
