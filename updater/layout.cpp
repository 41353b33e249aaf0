/*
 * Computes where each control goes from one table of design positions, scaled to the window's DPI
 * and adjusted for how far the client area differs from its design size. A pass starts from the
 * table, not from the current positions, so repeated resizing does not add up rounding errors.
 * SizeAndCentre sets only the outer window, working back from the client size the table assumes.
 */
#include "updater/layout.h"
#include "updater/resource.h"

#include <iterator>

namespace bv::updater {

namespace {

// Bits, so that a control can be tied to several edges at once.
enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

struct Place {
    int id;
    int x, y, w, h;  // at 96 DPI, relative to the client area
    unsigned anchors;
};

// Controls inside a group box are placed relative to the window (the box is a sibling here).
constexpr Place kPlaces[] = {
    {IDC_LPROGRESS, 10, 156, 79, 13, kLeft | kBottom},
    {IDC_LPOURCENT, 548, 180, 33, 13, kRight | kBottom},
    {IDC_LSTATE, 99, 156, 259, 13, kLeft | kBottom},
    {IDC_LTIMELEFT, 424, 156, 157, 13, kRight | kBottom},
    {IDC_GBDETAILS, 10, 5, 208, 145, kLeft | kTop},
    {IDC_LACTUALVER, 10 + 10, 5 + 19, 190, 13, kLeft | kTop},  // sized to text in the form: room up to the box edge
    {IDC_LNEWVER, 10 + 10, 5 + 39, 190, 13, kLeft | kTop},
    {IDC_LAUTHOR, 10 + 10, 5 + 78, 186, 14, kLeft | kTop},
    {IDC_LWEBPAGE, 10 + 44, 5 + 118, 115, 13, kLeft | kTop},
    {IDC_LMAIL, 10 + 43, 5 + 98, 3, 13, kLeft | kTop},
    {IDC_LSIZEDOWN, 10 + 10, 5 + 59, 190, 13, kLeft | kTop},
    {IDC_LABEL1, 10 + 10, 5 + 98, 28, 13, kLeft | kTop},
    {IDC_GBINFOS, 227, 5, 354, 143, kLeft | kTop | kRight | kBottom},
    {IDC_REINFOVERSION, 227 + 9, 5 + 16, 334, 116, kLeft | kTop | kRight | kBottom},
    {IDC_BTSTARTSTOP, 122, 203, 250, 25, kBottom},
    {IDC_BTQUIT, 407, 203, 75, 25, kBottom},
    {IDC_PROGRESSBAR, 10, 178, 526, 17, kLeft | kRight | kBottom},
};

// One axis: both anchors stretch, the far anchor moves, none keeps the centre in proportion.
void Fit(int& pos, int& size, int growth, bool nearSide, bool farSide) {
    // At 96 DPI with the client 40 pixels wider, the progress bar grows from 526 to 566, the
    // percentage moves from 548 to 588, and the start button, with no side anchor, moves from 122
    // to 142. Growth is negative in a smaller window.
    if (nearSide && farSide) size += growth;
    else if (farSide) pos += growth;
    else if (!nearSide) pos += growth / 2;
}

}  // namespace

// At 144 DPI, 10 becomes 15. A null window or an unknown DPI counts as 96, which leaves the value
// unchanged.
int Scale(HWND window, int pixels) {
    UINT dpi = window ? GetDpiForWindow(window) : 0;
    if (dpi == 0) dpi = 96;
    return MulDiv(pixels, int(dpi), 96);
}

void LayOutControls(HWND window, int mailWidth) {
    RECT client{};
    GetClientRect(window, &client);
    int dw = client.right - Scale(window, kDesignClientWidth);
    int dh = client.bottom - Scale(window, kDesignClientHeight);
    // The batch moves the controls together at the end; if none can be created, each is moved
    // directly.
    HDWP defer = BeginDeferWindowPos(int(std::size(kPlaces)));
    for (const Place& p : kPlaces) {
        HWND control = GetDlgItem(window, p.id);
        if (!control) continue;
        int x = Scale(window, p.x), y = Scale(window, p.y);
        int w = Scale(window, p.id == IDC_LMAIL ? mailWidth : p.w), h = Scale(window, p.h);
        Fit(x, w, dw, p.anchors & kLeft, p.anchors & kRight);
        Fit(y, h, dh, p.anchors & kTop, p.anchors & kBottom);
        if (defer)
            defer = DeferWindowPos(defer, control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (defer) EndDeferWindowPos(defer);
    InvalidateRect(window, nullptr, TRUE);
}

void SizeAndCentre(HWND window) {
    RECT frame{0, 0, Scale(window, kDesignClientWidth), Scale(window, kDesignClientHeight)};
    UINT dpi = GetDpiForWindow(window);
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi ? dpi : 96);
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int dw = GetSystemMetrics(SM_CXVIRTUALSCREEN), dh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // The virtual screen spans all monitors and can begin below zero: from -1920 with a width of
    // 3840, a window 600 wide lands at -1920 + 1620 = -300.
    SetWindowPos(window, nullptr, left + (dw - w) / 2, top + (dh - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace bv::updater
