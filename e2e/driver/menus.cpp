/*
 * Works an open popup menu through its window: the window is asked for its menu handle, the lines
 * are read through that handle, and choices are made by posting keys to the window.
 * RequestContextMenu just posts its request, so the menu may not exist yet when it returns and
 * FindPopupMenu may have to be called again.
 */
#include "menus.h"

#include "json.h"
#include "window_query.h"
#include "win/text.h"

#include <vector>

namespace bvdrive {

namespace {

constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU

struct Line {
    std::wstring text;
    UINT id = 0;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
};

// A send that fails or times out leaves `menu` at 0, which ReadLines takes as an unreadable menu.
HMENU MenuOf(HWND popup) {
    LRESULT menu = 0;
    SendTimed(popup, kGetMenuHandle, 0, 0, &menu);
    return reinterpret_cast<HMENU>(menu);
}

// On failure partway the lines read so far stay in `lines`; DescribePopupMenu lists them with
// "readable" false.
bool ReadLines(HWND popup, std::vector<Line>* lines) {
    HMENU menu = MenuOf(popup);
    if (!menu) return false;
    int count = GetMenuItemCount(menu);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // One less than the zeroed array, so the text stays terminated; longer captions are cut.
        info.cch = 511;
        if (!GetMenuItemInfoW(menu, i, TRUE, &info)) return false;
        Line line;
        line.text = text;
        line.id = info.wID;
        line.enabled = !(info.fState & MFS_DISABLED);
        line.checked = (info.fState & MFS_CHECKED) != 0;
        line.separator = (info.fType & MFT_SEPARATOR) != 0;
        lines->push_back(line);
    }
    return true;
}

void PostKey(HWND popup, WORD vk) {
    PostMessageW(popup, WM_KEYDOWN, vk, 1);
    // Bits 30 and 31 mark a release: the key was down and is now going up.
    PostMessageW(popup, WM_KEYUP, vk, 1 | (3u << 30));
}

}  // namespace

HWND FindPopupMenu(DWORD pid) {
    for (HWND w : TopLevelWindows()) {
        if (ClassOf(w) == L"#32768" && IsWindowVisible(w) && ProcessOf(w) == pid) return w;
    }
    return nullptr;
}

bool RequestContextMenu(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    return PostMessageW(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
                        MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

std::string DescribePopupMenu(HWND popup) {
    std::vector<Line> lines;
    bool readable = ReadLines(popup, &lines);
    JsonArray items;
    for (const auto& line : lines) {
        items.Push(JsonObject()
                       .Add("text", bv::Narrow(line.text))
                       .Add("id", static_cast<int64_t>(line.id))
                       .Add("enabled", line.enabled)
                       .Add("checked", line.checked)
                       .Add("separator", line.separator)
                       .Str());
    }
    return JsonObject().Add("hwnd", HwndText(popup)).Add("readable", readable).Raw("items", items.Str()).Str();
}

bool ChoosePopupLine(HWND popup, int index) {
    std::vector<Line> lines;
    // The count for a menu that cannot be read: one Down reaches the first line, and separators
    // are not known.
    int downs = index + 1;
    if (ReadLines(popup, &lines)) {
        if (index < 0 || index >= static_cast<int>(lines.size()) || lines[index].separator) return false;
        // The arrow keys pass over separators.
        downs = 0;
        // For the lines Open, separator, Close, index 2 counts 1 + 0 + 1, so two Downs reach
        // Close.
        for (int i = 0; i <= index; ++i) downs += lines[i].separator ? 0 : 1;
    }
    for (int i = 0; i < downs; ++i) PostKey(popup, VK_DOWN);
    PostKey(popup, VK_RETURN);
    return true;
}

bool DismissPopupMenu(HWND popup) {
    PostKey(popup, VK_ESCAPE);
    return true;
}

}  // namespace bvdrive
