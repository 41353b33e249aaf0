#pragma once
// Inside the theme engine: what it knows about each window it paints.
#include <windows.h>

#include <map>
#include <memory>

#include "skin/format/skin_format.h"
#include "skin/skin_engine.h"

namespace bv::skin::detail {

enum class Kind {
    TopLevel, Page, Panel, Tab, Group, PushButton, CheckBox, Radio, Label, Picture,
    Edit, List, Combo, ComboList, Progress, UpDown, Other
};

struct SkinState;

struct Control {
    HWND hwnd = nullptr;
    Kind kind = Kind::Other;
    SkinState* state = nullptr;
    bool hot = false;        // the mouse is over it
    bool tracking = false;   // TrackMouseEvent asked for WM_MOUSELEAVE
};

// One skinned top-level window and every window of it the engine subclassed.
struct SkinState {
    HWND top = nullptr;
    Skin skin;
    std::map<HWND, std::unique_ptr<Control>> controls;
    std::map<COLORREF, HBRUSH> brushes;
    bool retired = false;  // taken off; kept alive until no message of it is being handled
    ~SkinState();
    HBRUSH Brush(Rgb colour);
};

inline COLORREF Cr(Rgb c) { return RGB(c.r, c.g, c.b); }

Kind KindOf(HWND window, HWND top);
Role RoleOf(HWND window);

// The state of the skinned top-level window that `window` belongs to, or null.
SkinState* StateOf(HWND window);

// --- painting helpers (skin_paint.cpp) ---
void FillSolid(HDC dc, const RECT& area, Rgb colour);
// Fills `area` with the vertical gradient that runs from span.top to span.bottom.
void FillGradient(HDC dc, const RECT& area, const Gradient& g, const RECT& span, Texture texture = Texture::None);
void FrameRect1(HDC dc, const RECT& r, Rgb colour);
void RoundFrame(HDC dc, const RECT& r, Rgb colour, int radius);
// Gradient inside a rounded frame; the corners keep what is already painted.
void RoundGradient(HDC dc, const RECT& r, const Gradient& g, Rgb border, int radius);
// Paints what lies behind `window` in `area` (client coordinates of `window`; the DC maps
// them the same way): the background of the surfaces it sits on.
void PaintBackground(const SkinState& s, HWND window, HDC dc, const RECT& area);
// Text colour of plain text on the surface that holds `window`.
Rgb SurfaceText(const SkinState& s, HWND window);
HFONT FontOf(HWND window);
std::wstring WindowText(HWND window);
bool HideAccelerators(HWND window);
bool HideFocus(HWND window);
void DrawArrow(HDC dc, const RECT& box, Rgb colour, bool up);

// Double-buffered WM_PAINT: `paint` draws the whole client area into a memory DC.
template <typename Fn>
void BufferedPaint(HWND window, Fn paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    if (client.right > 0 && client.bottom > 0) {
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        paint(mem, client);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        SelectObject(mem, oldBmp);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
    EndPaint(window, &ps);
}

// --- control painters (paint_controls.cpp) ---
void PaintPushButton(const Control& c, HDC dc, const RECT& r);
void PaintCheckBox(const Control& c, HDC dc, const RECT& r);
void PaintGroup(const Control& c, HDC dc);
void PaintLabel(const Control& c, HDC dc, const RECT& r);
void PaintPicture(const Control& c, HDC dc, const RECT& r);
void PaintTab(const Control& c, HDC dc, const RECT& r);
void PaintProgress(const Control& c, HDC dc, const RECT& r);
void PaintUpDown(const Control& c, HDC dc, const RECT& r);
void PaintCombo(const Control& c, HDC dc, const RECT& r);
void PaintList(const Control& c, HDC dc, const RECT& r);
// Frame of an edit box, list box or progress bar drawn over the system's border.
void PaintFieldBorder(const Control& c, Rgb border);
void PaintPanelBorder(const Control& c);
RECT TabBody(HWND tab);

// --- popup menus (skin_menu.cpp) ---
void SkinMenu(SkinState& s, HMENU menu);
void UnskinMenu(HMENU menu);
bool MeasureMenuItem(SkinState& s, HWND owner, MEASUREITEMSTRUCT& mi);
bool DrawMenuItem(SkinState& s, DRAWITEMSTRUCT& di);

}  // namespace bv::skin::detail
