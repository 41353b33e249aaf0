/*
 * Extends the window frame into the client area and keeps those margins black while composition is
 * on. SetGlassFrame asks the system, notes the margin as a window property and adds or removes the
 * subclass procedure that paints; the two queries read that property alone.
 */
#include "skin/glass_frame.h"

#include <windows.h>
#include <commctrl.h>
#include <dwmapi.h>

namespace bv::skin {

namespace {

// Holds the margin plus one, as GetPropW returns null for a missing property: 9 means on, 1 off,
// and nothing gives -1.
constexpr wchar_t kMarginProp[] = L"BvGlassMargin";
constexpr UINT_PTR kGlassSubclassId = 0x42764766;  // "BvGf"

// Composition shows glass where the client area is black: paint the margins black after
// the window's own background.
LRESULT CALLBACK GlassProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // The last message a window gets, so the subclass and the property are removed here.
    if (m == WM_NCDESTROY) {
        RemoveWindowSubclass(w, GlassProc, kGlassSubclassId);
        RemovePropW(w, kMarginProp);
        return DefSubclassProc(w, m, wp, lp);
    }
    const LRESULT r = DefSubclassProc(w, m, wp, lp);
    BOOL composed = FALSE;
    if (m == WM_ERASEBKGND && SUCCEEDED(DwmIsCompositionEnabled(&composed)) && composed) {
        HDC dc = reinterpret_cast<HDC>(wp);
        RECT c;
        GetClientRect(w, &c);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        const RECT sides[4] = {{0, 0, c.right, kGlassMargin},
                               {0, c.bottom - kGlassMargin, c.right, c.bottom},
                               {0, 0, kGlassMargin, c.bottom},
                               {c.right - kGlassMargin, 0, c.right, c.bottom}};
        for (const RECT& s : sides) FillRect(dc, &s, black);
        // Nonzero tells the system that the background is erased.
        return 1;
    }
    return r;
}

}  // namespace

HRESULT SetGlassFrame(HWND window, bool on) {
    const int margin = on ? kGlassMargin : 0;
    const MARGINS margins = {margin, margin, margin, margin};
    const HRESULT hr = DwmExtendFrameIntoClientArea(window, &margins);
    // Stored even if the system refused the call.
    SetPropW(window, kMarginProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(margin + 1)));
    if (on) SetWindowSubclass(window, GlassProc, kGlassSubclassId, 0);
    else RemoveWindowSubclass(window, GlassProc, kGlassSubclassId);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    return hr;
}

int GlassFrameMargin(HWND window) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, kMarginProp))) - 1;
}

bool GlassFrameOn(HWND window) { return GlassFrameMargin(window) > 0; }

}  // namespace bv::skin
