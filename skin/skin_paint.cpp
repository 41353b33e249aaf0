// Drawing primitives shared by the control painters: fills, frames, backgrounds, text.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "skin/skin_internal.h"

namespace bv::skin::detail {

namespace {

// Fixed pseudo-random streak brightness of one row of a brushed surface, -amplitude..amplitude.
int StreakOf(int row) {
    // The value depends on the row alone, so a part repainted later matches what is around it.
    // Unsigned arithmetic wraps by definition, which the hash relies on. With an amplitude of 3
    // the remainder is 0..6 and the result -3..3.
    unsigned h = static_cast<unsigned>(row) * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % (2 * kBrushedAmplitude + 1)) - kBrushedAmplitude;
}

// The last row of the span gets the full bottom colour, hence the -1: in a span of 101 rows, row
// 50 is exactly halfway. The minimum of 1 prevents a division by zero for a span of one row or
// none, and rows outside the span take the nearer end colour.
Rgb GradientAt(const Gradient& g, const RECT& span, int y) {
    const int h = std::max<int>(1, span.bottom - span.top - 1);
    return Mix(g.top, g.bottom, std::clamp((y - span.top) / double(h), 0.0, 1.0));
}

// The glossy band over the upper part of a glass surface.
int GlassLiftAt(const RECT& span, int y) {
    // The band is the upper two fifths. In a span 100 high it covers rows 0 to 39: row 0 gets the
    // full lift, row 20 three quarters of it, row 39 a little over half, and from row 40 on the
    // lift drops to 0, which gives the sharp edge of the gloss.
    const int band = (span.bottom - span.top) * 2 / 5;
    const int dy = y - span.top;
    if (band <= 0 || dy < 0 || dy >= band) return 0;
    return kGlassLift - kGlassLift * dy / (2 * band);
}

}  // namespace

// An opaque text call with no text fills the rectangle without creating a brush. It leaves the
// DC's background colour changed.
void FillSolid(HDC dc, const RECT& area, Rgb colour) {
    SetBkColor(dc, Cr(colour));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

void FillGradient(HDC dc, const RECT& area, const Gradient& g, const RECT& span, Texture texture) {
    if (area.right <= area.left || area.bottom <= area.top) return;
    if (texture == Texture::None) {
        // The end colours are taken where `area` cuts the span, so a partial repaint continues the
        // gradient instead of starting it anew. The last painted row is bottom - 1.
        const Rgb a = GradientAt(g, span, area.top), b = GradientAt(g, span, area.bottom - 1);
        // GradientFill wants 16-bit channels, so each 8-bit value moves to the high byte: 0x80
        // becomes 0x8000.
        TRIVERTEX v[2] = {
            {area.left, area.top, COLOR16(a.r << 8), COLOR16(a.g << 8), COLOR16(a.b << 8), 0},
            {area.right, area.bottom, COLOR16(b.r << 8), COLOR16(b.g << 8), COLOR16(b.b << 8), 0},
        };
        GRADIENT_RECT gr = {0, 1};
        GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
        return;
    }
    // The textures change from row to row, which one gradient call cannot show, so each row is
    // filled by itself. Rows count from the top of the span, so the pattern stays fixed to the
    // surface whichever part is painted.
    for (int y = area.top; y < area.bottom; ++y) {
        Rgb c = GradientAt(g, span, y);
        if (texture == Texture::Brushed) c = Shift(c, StreakOf(y - span.top));
        if (texture == Texture::Glass) c = Shift(c, GlassLiftAt(span, y));
        const RECT row = {area.left, y, area.right, y + 1};
        FillSolid(dc, row, c);
    }
}

void FrameRect1(HDC dc, const RECT& r, Rgb colour) {
    HBRUSH b = CreateSolidBrush(Cr(colour));
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void RoundFrame(HDC dc, const RECT& r, Rgb colour, int radius) {
    HPEN pen = CreatePen(PS_SOLID, 1, Cr(colour));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The hollow brush leaves the inside as it is. RoundRect takes the width and height of the
    // corner ellipse, so the corners really curve with half of `radius`.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void RoundGradient(HDC dc, const RECT& r, const Gradient& g, Rgb border, int radius) {
    POINT org;
    GetViewportOrgEx(dc, &org);
    // Clip regions are in device coordinates while drawing is in logical ones, so the viewport
    // origin is added; PaintBackground, for one, shifts it. The extra pixel makes up for the
    // region leaving out its right and bottom edge.
    HRGN clip = CreateRoundRectRgn(r.left + org.x, r.top + org.y, r.right + org.x + 1, r.bottom + org.y + 1, radius,
                                   radius);
    SaveDC(dc);
    ExtSelectClipRgn(dc, clip, RGN_AND);
    FillGradient(dc, r, g, r);
    RestoreDC(dc, -1);
    DeleteObject(clip);
    // Drawn after the old clipping is back, so the frame is not cut and covers the rough edge of
    // the clipped gradient.
    RoundFrame(dc, r, border, radius);
}

// Climbs from parent to parent until it meets a surface with colours of its own. Pages, groups and
// plain controls have none here and show what is behind them.
void PaintBackground(const SkinState& s, HWND window, HDC dc, const RECT& area) {
    const auto it = s.controls.find(window);
    const Kind kind = it != s.controls.end() ? it->second->kind : (window == s.top ? Kind::TopLevel : Kind::Other);
    RECT client;
    GetClientRect(window, &client);
    switch (kind) {
    case Kind::TopLevel:
        FillGradient(dc, area, s.skin.window, client, s.skin.windowTexture);
        return;
    case Kind::Panel:
        FillGradient(dc, area, s.skin.panel, client);
        return;
    default:
        break;
    }
    RECT rest = area;
    if (kind == Kind::Tab) {
        // The body under the pages has the page colours; only the strip of the tabs shows the parent.
        const RECT body = TabBody(window);
        RECT part;
        if (IntersectRect(&part, &area, &body)) FillGradient(dc, part, s.skin.page, body, s.skin.windowTexture);
        // What is left is the strip above the body. If the whole area lies in the body, nothing
        // remains and the climb ends here.
        rest.bottom = std::min(rest.bottom, body.top);
        if (rest.bottom <= rest.top) return;
    }
    HWND parent = GetParent(window);
    // GetParent also returns the owner of a popup, which is not the surface behind it, so the
    // WS_CHILD test is needed. Such a window gets the middle colour of the window gradient.
    if (!parent || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) {
        FillSolid(dc, rest, Mix(s.skin.window.top, s.skin.window.bottom, 0.5));
        return;
    }
    // Restates the area in the parent's coordinates and shifts the DC the other way, so the same
    // pixels are painted. For a child at (10, 30), the area (0, 0, 50, 20) becomes (10, 30, 60,
    // 50) and the origin moves by (-10, -30). The old origin is put back after the nested call, so
    // shifts do not add up for the caller.
    POINT origin = {0, 0};
    MapWindowPoints(window, parent, &origin, 1);
    OffsetRect(&rest, origin.x, origin.y);
    POINT old;
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    PaintBackground(s, parent, dc, rest);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// The search starts at the parent, so the window's own kind does not count. Ancestors the engine
// does not know, and kinds such as groups, are passed over; the nearest page, tab, panel or
// top-level window decides.
Rgb SurfaceText(const SkinState& s, HWND window) {
    for (HWND w = GetParent(window); w; w = GetParent(w)) {
        if (w == s.top) return s.skin.windowText;
        const auto it = s.controls.find(w);
        if (it == s.controls.end()) continue;
        switch (it->second->kind) {
        case Kind::Page:
        case Kind::Tab: return s.skin.pageText;
        case Kind::Panel: return s.skin.panelText;
        case Kind::TopLevel: return s.skin.windowText;
        default: break;
        }
    }
    return s.skin.windowText;
}

HFONT FontOf(HWND window) {
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::wstring WindowText(HWND window) {
    // One character more than the length leaves room for the closing zero. The reported length may
    // exceed the real one, so the string is then cut to the number actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool HideAccelerators(HWND window) {
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
}

bool HideFocus(HWND window) {
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
}

void DrawArrow(HDC dc, const RECT& box, Rgb colour, bool up) {
    // In a 16 by 16 box w is 8 and half is 4, so five rows of 1, 3, 5, 7 and 9 pixels are drawn:
    // from y 6 down for an up arrow, from y 10 up for a down arrow. The minimum of 3 keeps at
    // least two rows in a tiny box.
    const int w = std::max<int>(3, std::min<int>(box.right - box.left, box.bottom - box.top) / 2);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int half = w / 2;
    for (int i = 0; i <= half; ++i) {
        const int y = up ? cy - half / 2 + i : cy + half / 2 - i;
        const RECT row = {cx - i, y, cx + i + 1, y + 1};
        FillSolid(dc, row, colour);
    }
}

}  // namespace bv::skin::detail
