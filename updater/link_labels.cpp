/*
 * Makes the web page and mail labels behave like links and opens what they point to. SetUpLinks
 * runs first: it creates the fonts and the tooltip and subclasses both labels, after which
 * LinkProc switches cursor and font as the mouse comes and goes. SetLinkHint then fills in hint
 * texts, and the opening functions call the shell only for addresses that pass their check. The
 * labels use fonts owned by MainWindow, which must outlive them.
 */
#include "updater/link_labels.h"

#include <commctrl.h>
#include <shellapi.h>

#include "updater/logic/links.h"
#include "updater/main_window.h"
#include "updater/resource.h"
#include "win/text.h"

namespace bv::updater {

namespace {

constexpr UINT_PTR kLinkSubclass = 1;

struct LinkFonts {
    HFONT normal;
    HFONT hover;
};

LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* window = reinterpret_cast<MainWindow*>(data);
    switch (msg) {
    // Returning TRUE without the default handling keeps the hand from being replaced by the normal
    // cursor.
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649) /* IDC_HAND */));
        return TRUE;
    case WM_MOUSEMOVE:
        // The property marks a hover in progress, so repeated move messages set the font only
        // once. A leave notice comes once per request, hence a new request on each entry.
        if (GetPropW(hwnd, L"BvHover") == nullptr) {
            SetPropW(hwnd, L"BvHover", HANDLE(1));
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            SendMessageW(hwnd, WM_SETFONT, WPARAM(window->LinkHoverFont.get()), TRUE);
        }
        break;
    case WM_MOUSELEAVE:
        RemovePropW(hwnd, L"BvHover");
        SendMessageW(hwnd, WM_SETFONT, WPARAM(window->LinkFont.get()), TRUE);
        break;
    case WM_NCDESTROY:
        RemovePropW(hwnd, L"BvHover");
        RemoveWindowSubclass(hwnd, LinkProc, kLinkSubclass);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// The control's handle serves as the tool's id, and TTF_SUBCLASS lets the tooltip watch the mouse
// itself, with no messages passed on by the owner.
void AddHintTool(HWND tooltip, HWND owner, HWND control) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = UINT_PTR(control);
    info.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, LPARAM(&info));
}

}  // namespace

void SetUpLinks(MainWindow& window) {
    HWND hwnd = window.hwnd;
    LOGFONTW font{};
    HFONT dialogFont = HFONT(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    if (!dialogFont || !GetObjectW(dialogFont, sizeof font, &font)) GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    window.LinkFont.reset(CreateFontIndirectW(&font));
    // Set after the first font is made, so only the hover font is underlined.
    font.lfUnderline = TRUE;
    window.LinkHoverFont.reset(CreateFontIndirectW(&font));

    window.Tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window.Tooltip, TTM_SETMAXTIPWIDTH, 0, 600);
    for (int id : {IDC_LAUTHOR, IDC_LWEBPAGE, IDC_LMAIL, IDC_BTSTARTSTOP}) AddHintTool(window.Tooltip, hwnd, GetDlgItem(hwnd, id));

    for (int id : {IDC_LWEBPAGE, IDC_LMAIL}) {
        HWND link = GetDlgItem(hwnd, id);
        SendMessageW(link, WM_SETFONT, WPARAM(window.LinkFont.get()), FALSE);
        SetWindowSubclass(link, LinkProc, kLinkSubclass, DWORD_PTR(&window));
    }
}

void SetLinkHint(HWND tooltip, HWND control, const std::string& text) {
    if (!tooltip || !control) return;
    std::wstring wide = Widen(text);
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // Owner and id must be the pair AddHintTool registered, or the tooltip finds no tool to
    // update.
    info.hwnd = GetParent(control);
    info.uId = UINT_PTR(control);
    info.lpszText = wide.data();
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, LPARAM(&info));
}

// Measures with the label's current font, so call it after SetUpLinks has set the bold one. The
// result is at 96 DPI, as LayOutControls expects: 150 pixels at 144 DPI give 100 + 1 = 101. It is
// never below 3, and kMailMaxWidth is not applied here.
int LinkTextWidth(HWND link, const std::string& text) {
    HDC dc = GetDC(link);
    if (!dc) return 3;
    HFONT font = HFONT(SendMessageW(link, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    std::wstring wide = Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(link, dc);
    UINT dpi = GetDpiForWindow(link);
    int width = MulDiv(size.cx, 96, int(dpi ? dpi : 96)) + 1;
    return width < 3 ? 3 : width;
}

void OpenWebPageLink(HWND owner, const std::string& webPage) {
    // The address comes from the update server: only a web address goes to the shell.
    if (!IsWebAddress(webPage)) return;
    ShellExecuteW(owner, L"open", Widen(webPage).c_str(), L"", L"", SW_SHOWMAXIMIZED);
}

void OpenMailLink(HWND owner, const std::string& mail) {
    if (!IsMailAddress(mail)) return;
    ShellExecuteW(owner, L"open", Widen(MailLinkTarget(mail)).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace bv::updater
