// Popup menus under a skin: the lines become owner-drawn while the menu is open and get
// their own look back when it closes, so nothing is left to undo when the skin goes.
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "skin/skin_internal.h"

namespace bv::skin::detail {

namespace {

// Keeps what a menu line looked like before it became owner-drawn. `type` is the value read before
// MFT_OWNERDRAW was added, so writing it back undoes the change. `bitmap` is only referred to;
// nothing here deletes it.
struct Line {
    std::wstring text;
    UINT type = 0;
    HBITMAP bitmap = nullptr;
};

// Lines of the open skinned menus by (menu, command number).
std::map<std::pair<HMENU, UINT>, Line> g_lines;

// Pixels kept at the left for a bitmap or tick. The shaded strip is 4 narrower (22) and the text
// starts 2 further in (28).
constexpr int kGutter = 26;

// Builds the font on the first call and keeps it for the life of the process, so callers must not
// delete it. Measuring and drawing both use it, which keeps the measured width right for the drawn
// text.
HFONT MenuFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        return CreateFontIndirectW(&ncm.lfMenuFont);
    }();
    return font;
}

const Line* Find(HMENU menu, UINT id) {
    const auto it = g_lines.find({menu, id});
    return it == g_lines.end() ? nullptr : &it->second;
}

// A menu line's bitmap may be one of the system's HBMMENU_ constants instead of a handle. Those
// are small numbers up to HBMMENU_POPUP_MINIMIZE, except HBMMENU_CALLBACK, which is -1 and so the
// largest value when unsigned; it needs its own test.
bool RealBitmap(HBITMAP b) {
    return b && b != HBMMENU_CALLBACK && reinterpret_cast<ULONG_PTR>(b) > reinterpret_cast<ULONG_PTR>(HBMMENU_POPUP_MINIMIZE);
}

}  // namespace

// Lines are saved under their command number, so two lines of one menu with the same number share
// an entry and the later one wins. That does no harm to separators, which look alike.
void SkinMenu(SkinState& s, HMENU menu) {
    MENUINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIM_BACKGROUND;
    // The menu holds on to this brush handle, so the brush must live until UnskinMenu has cleared
    // it.
    mi.hbrBack = s.Brush(s.skin.menu);
    SetMenuInfo(menu, &mi);
    const int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
        wchar_t text[256] = {};
        MENUITEMINFOW ii{};
        ii.cbSize = sizeof ii;
        ii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_BITMAP;
        ii.dwTypeData = text;
        ii.cch = 255;
        // Skipping owner-drawn lines makes a second call on the same menu harmless: it would
        // otherwise save the owner-drawn type as the original one, and UnskinMenu could no longer
        // restore it.
        if (!GetMenuItemInfoW(menu, pos, TRUE, &ii) || (ii.fType & MFT_OWNERDRAW)) continue;
        g_lines[{menu, ii.wID}] = Line{text, ii.fType, ii.hbmpItem};
        MENUITEMINFOW od{};
        od.cbSize = sizeof od;
        od.fMask = MIIM_FTYPE;
        od.fType = ii.fType | MFT_OWNERDRAW;
        SetMenuItemInfoW(menu, pos, TRUE, &od);
    }
}

// Walks the lines by position and restores the type and text of those that have a saved entry;
// others stay as they are. The bitmap needs no restoring because SkinMenu changes only the type.
void UnskinMenu(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
        MENUITEMINFOW ii{};
        ii.cbSize = sizeof ii;
        ii.fMask = MIIM_ID | MIIM_FTYPE;
        if (!GetMenuItemInfoW(menu, pos, TRUE, &ii)) continue;
        const auto it = g_lines.find({menu, ii.wID});
        if (it == g_lines.end()) continue;
        MENUITEMINFOW back{};
        back.cbSize = sizeof back;
        back.fMask = MIIM_FTYPE | MIIM_STRING;
        back.fType = it->second.type;
        back.dwTypeData = it->second.text.data();
        SetMenuItemInfoW(menu, pos, TRUE, &back);
    }
    // This has to follow the loop, which hands out pointers into the saved texts. Only the entries
    // of this menu go, so a submenu or parent menu that is still open keeps its own.
    std::erase_if(g_lines, [menu](const auto& entry) { return entry.first.first == menu; });
    MENUINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIM_BACKGROUND;
    mi.hbrBack = nullptr;
    SetMenuInfo(menu, &mi);
}

// Returns false and leaves `mi` untouched when no open skinned menu has the number, so the caller
// can tell that the line is not one of these.
bool MeasureMenuItem(SkinState&, HWND owner, MEASUREITEMSTRUCT& mi) {
    // The menu of a measured line is not given; any open skinned menu with that number will do.
    const Line* line = nullptr;
    for (const auto& [key, value] : g_lines)
        if (key.second == mi.itemID) line = &value;
    if (!line) return false;
    if (line->type & MFT_SEPARATOR) {
        mi.itemWidth = 20;
        mi.itemHeight = 7;
        return true;
    }
    HDC dc = GetDC(owner);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, line->text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
    // The tab is expanded while measuring, so the width covers the label and the shortcut
    // together. A text 100 wide gives 100 + 26 + 40 = 166; a font 15 high gives a line of 23, and
    // one 10 high is raised to the minimum of 20.
    mi.itemWidth = static_cast<UINT>(r.right - r.left + kGutter + 40);
    mi.itemHeight = static_cast<UINT>(std::max<LONG>(20, tm.tmHeight + 8));
    return true;
}

// For a menu line `hwndItem` carries the menu handle, so the lookup here is exact, unlike in
// MeasureMenuItem. Each call repaints the whole line from the background up, whatever state
// changed.
bool DrawMenuItem(SkinState& s, DRAWITEMSTRUCT& di) {
    HMENU menu = reinterpret_cast<HMENU>(di.hwndItem);
    const Line* line = Find(menu, di.itemID);
    if (!line) return false;
    const Skin& k = s.skin;
    HDC dc = di.hDC;
    RECT r = di.rcItem;
    if (line->type & MFT_SEPARATOR) {
        FillSolid(dc, r, k.menu);
        // With a line from 40 to 47, y is 43, which leaves three rows on either side of the rule.
        const int y = (r.top + r.bottom) / 2;
        FillSolid(dc, RECT{r.left + kGutter, y, r.right - 4, y + 1}, k.menuBorder);
        return true;
    }
    const bool selected = (di.itemState & ODS_SELECTED) != 0;
    const bool disabled = (di.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    FillSolid(dc, r, k.menu);
    FillSolid(dc, RECT{r.left, r.top, r.left + kGutter - 4, r.bottom}, Mix(k.menu, k.menuBorder, 0.15));
    // The highlight is painted over the gutter strip, so it must come after it. A disabled line
    // gets none, which matches its text keeping the disabled colour even when selected.
    if (selected && !disabled) {
        RECT hi = r;
        InflateRect(&hi, -1, 0);
        FillSolid(dc, hi, k.selection);
    }
    const Rgb text = disabled ? k.disabledText : (selected ? k.selectionText : k.menuText);
    // A bitmap takes the place of the tick: a checked line that has one shows only the bitmap.
    if (RealBitmap(line->bitmap)) {
        BITMAP bm{};
        if (GetObjectW(line->bitmap, sizeof bm, &bm)) {
            HDC src = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(src, line->bitmap);
            // Centres the bitmap in the shaded strip: one 16 wide starts (22 - 16) / 2 = 3 pixels
            // from the left.
            const int x = r.left + (kGutter - 4 - bm.bmWidth) / 2, y = (r.top + r.bottom - bm.bmHeight) / 2;
            if (bm.bmBitsPixel == 32) {
                BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                AlphaBlend(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, bm.bmWidth, bm.bmHeight, blend);
            } else {
                BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
            }
            SelectObject(src, old);
            DeleteDC(src);
        }
    } else if (di.itemState & ODS_CHECKED) {
        HPEN pen = CreatePen(PS_SOLID, 2, Cr(text));
        HGDIOBJ old = SelectObject(dc, pen);
        const int cy = (r.top + r.bottom) / 2;
        const POINT tick[3] = {{r.left + 7, cy}, {r.left + 10, cy + 3}, {r.left + 16, cy - 4}};
        Polyline(dc, tick, 3);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Cr(text));
    const size_t tab = line->text.find(L'\t');
    // Without a tab `find` gives npos and the label is the whole text. "Open\tCtrl+O" splits into
    // "Open" at the left and "Ctrl+O" at the right edge of the same area.
    const std::wstring label = line->text.substr(0, tab);
    UINT flags = DT_SINGLELINE | DT_VCENTER;
    if (di.itemState & ODS_NOACCEL) flags |= DT_HIDEPREFIX;
    RECT area = {r.left + kGutter + 2, r.top, r.right - 8, r.bottom};
    DrawTextW(dc, label.c_str(), -1, &area, flags | DT_LEFT);
    if (tab != std::wstring::npos) {
        const std::wstring keys = line->text.substr(tab + 1);
        DrawTextW(dc, keys.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    return true;
}

}  // namespace bv::skin::detail
