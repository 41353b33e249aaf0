// Skin demo: a window with every kind of control, started with a skin and a view to look at.
//   skin_demo.exe [skin 0..5] [page 0..2] [panel] [menu] [drop] [focus]
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "skin/demo/demo_resource.h"
#include "skin/skin_apply.h"
#include "skin/skin_engine.h"
#include "win/text.h"

namespace {

HINSTANCE g_instance;
// Filled while the main dialog handles WM_INITDIALOG. The pages are children of the tab control,
// the panel a child of the main window.
HWND g_main, g_tab, g_pages[3], g_panel;
HMENU g_menu;
// wWinMain sets these from the command line before it creates the dialog, because WM_INITDIALOG
// and the first WM_TIMER read them.
int g_startSkin = bv::skin::kStartSkin, g_startPage = 0;
bool g_showPanel = false, g_openMenu = false, g_dropList = false;

std::string TempFolder() {
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    return bv::Narrow(path);
}

// An index outside 0..2 matches no page and so hides all three.
void ShowPage(int index) {
    for (int i = 0; i < 3; ++i) ShowWindow(g_pages[i], i == index ? SW_SHOW : SW_HIDE);
}

void ChooseSkin(int index) {
    if (!bv::skin::SelectSkin(g_main, index, TempFolder()))
        MessageBoxW(g_main, L"Impossible de charger le skin selectionné", L"Erreur", MB_OK | MB_ICONERROR);
}

// Shared by the three pages and the panel. Returning TRUE from WM_INITDIALOG leaves the choice of
// the first focus to the dialog manager.
INT_PTR CALLBACK PageProc(HWND w, UINT m, WPARAM wp, LPARAM) {
    if (m == WM_INITDIALOG) return TRUE;
    // CBN_SELCHANGE reports a choice made by the user. The CB_SETCURSEL in FillControls does not
    // send it, so filling the list loads no skin.
    if (m == WM_COMMAND && LOWORD(wp) == IDC_SKINS && HIWORD(wp) == CBN_SELCHANGE) {
        ChooseSkin(static_cast<int>(SendDlgItemMessageW(w, IDC_SKINS, CB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    if (m == WM_CONTEXTMENU) {
        POINT at = {0, 0};
        GetCursorPos(&at);
        // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, so a
        // choice in this menu starts nothing.
        TrackPopupMenu(GetSubMenu(g_menu, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, g_main, nullptr);
        return TRUE;
    }
    return FALSE;
}

// Must run after CreateParts, which creates the pages and the panel addressed here.
void FillControls() {
    HWND list = GetDlgItem(g_pages[0], IDC_LIST);
    for (const wchar_t* line : {L"C:\\Users\\Marie\\Documents\\", L"C:\\Users\\Marie\\Images\\",
                                L"D:\\Projets\\Brimvault\\", L"E:\\Musique\\"})
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(line));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SetDlgItemTextW(g_pages[0], IDC_EDIT, L"C:\\Users\\Marie\\Bureau\\");
    SetDlgItemTextW(g_pages[0], IDC_NAME, L"Sauvegarde-Brimvault");
    CheckDlgButton(g_pages[0], IDC_CHECK1, BST_CHECKED);
    CheckDlgButton(g_pages[0], IDC_RADIO1, BST_CHECKED);
    HWND skins = GetDlgItem(g_pages[2], IDC_SKINS);
    // ChooseSkin later gets the row number as skin index, so the rows must keep the order of
    // kSkinNames. The widened string is a temporary that lives until SendMessageW has returned.
    for (const char* name : bv::skin::kSkinNames) SendMessageW(skins, CB_ADDSTRING, 0, LPARAM(bv::Widen(name).c_str()));
    SendMessageW(skins, CB_SETCURSEL, g_startSkin, 0);
    SendDlgItemMessageW(g_pages[2], IDC_SPIN, UDM_SETRANGE32, 0, 9);
    SendDlgItemMessageW(g_pages[2], IDC_SPIN, UDM_SETPOS32, 0, 9);
    SendDlgItemMessageW(g_pages[2], IDC_PICTURE, STM_SETICON, WPARAM(LoadIconW(nullptr, IDI_INFORMATION)), 0);
    // One LOGFONTW is changed step by step, so the order counts: bold, then bold underlined, then
    // bold without underline at one and a half times the height (-12 becomes -18). The controls
    // keep drawing with these fonts, so they are not deleted here.
    LOGFONTW lf{};
    GetObjectW(HFONT(SendMessageW(g_main, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    lf.lfUnderline = TRUE;
    HFONT link = CreateFontIndirectW(&lf);
    lf.lfUnderline = FALSE;
    lf.lfHeight = lf.lfHeight * 3 / 2;
    HFONT big = CreateFontIndirectW(&lf);
    SendDlgItemMessageW(g_pages[2], IDC_VERSION, WM_SETFONT, WPARAM(bold), FALSE);
    SendDlgItemMessageW(g_pages[2], IDC_LINK, WM_SETFONT, WPARAM(link), FALSE);
    // The role is what makes PaintLabel choose the link colours instead of the text colour of the
    // surface.
    bv::skin::SetRole(GetDlgItem(g_pages[2], IDC_LINK), bv::skin::Role::Link);
    SendDlgItemMessageW(g_panel, IDC_PANEL_TITLE, WM_SETFONT, WPARAM(big), FALSE);
    SendDlgItemMessageW(g_panel, IDC_BAR1, PBM_SETPOS, 65, 0);
    SendDlgItemMessageW(g_panel, IDC_BAR2, PBM_SETPOS, 30, 0);
}

void CreateParts() {
    g_tab = GetDlgItem(g_main, IDC_TAB);
    const wchar_t* captions[3] = {L"  Sauvegarder", L"  Restaurer", L"  Options"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure wants a writable pointer because it also serves for reading captions back;
        // inserting a tab does not write through it.
        item.pszText = const_cast<wchar_t*>(captions[i]);
        TabCtrl_InsertItem(g_tab, i, &item);
    }
    RECT display;
    GetClientRect(g_tab, &display);
    // FALSE turns the control's whole rectangle into the area left for a page. The result is in
    // the tab control's client coordinates, which fit the pages as they are its children.
    TabCtrl_AdjustRect(g_tab, FALSE, &display);
    const int pages[3] = {IDD_DEMO_PAGE1, IDD_DEMO_PAGE2, IDD_DEMO_PAGE3};
    for (int i = 0; i < 3; ++i) {
        g_pages[i] = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(pages[i]), g_tab, PageProc, 0);
        MoveWindow(g_pages[i], display.left, display.top, display.right - display.left, display.bottom - display.top, FALSE);
    }
    g_panel = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_DEMO_PANEL), g_main, PageProc, 0);
    RECT client, panel;
    GetClientRect(g_main, &client);
    GetWindowRect(g_panel, &panel);
    // Centres the panel: a client width of 600 and a panel width of 200 give x = 200. HWND_TOP
    // puts it above the tab control.
    SetWindowPos(g_panel, HWND_TOP, (client.right - (panel.right - panel.left)) / 2,
                 (client.bottom - (panel.bottom - panel.top)) / 2, 0, 0, SWP_NOSIZE);
    g_menu = LoadMenuW(g_instance, MAKEINTRESOURCEW(IDR_DEMO_MENU));
}

INT_PTR CALLBACK MainProc(HWND w, UINT m, WPARAM, LPARAM lp) {
    switch (m) {
    case WM_INITDIALOG:
        // CreateDialogParamW has not returned yet at this point, and the two calls below already
        // need the handle.
        g_main = w;
        CreateParts();
        FillControls();
        // Setting the selection by message sends no TCN_SELCHANGE, so the page has to be shown by
        // hand.
        TabCtrl_SetCurSel(g_tab, g_startPage);
        ShowPage(g_startPage);
        if (g_showPanel) ShowWindow(g_panel, SW_SHOW);
        // Timer messages arrive through the loop in wWinMain, which starts after ShowWindow, so
        // the skin is applied to a window already shown.
        SetTimer(w, 1, 300, nullptr);
        return TRUE;
    case WM_TIMER:
        // Stopped first: the error box and the popup menu below run their own message loops, in
        // which the timer would fire again.
        KillTimer(w, 1);
        ChooseSkin(g_startSkin);
        if (g_dropList) {
            SetFocus(GetDlgItem(g_pages[2], IDC_SKINS));
            SendDlgItemMessageW(g_pages[2], IDC_SKINS, CB_SHOWDROPDOWN, TRUE, 0);
        }
        if (g_openMenu) {
            RECT r;
            GetWindowRect(GetDlgItem(g_pages[0], IDC_LIST), &r);
            TrackPopupMenu(GetSubMenu(g_menu, 0), TPM_RETURNCMD, r.left + 40, r.top + 20, 0, g_main, nullptr);
        }
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lp)->hwndFrom == g_tab && reinterpret_cast<NMHDR*>(lp)->code == TCN_SELCHANGE)
            ShowPage(TabCtrl_GetCurSel(g_tab));
        return TRUE;
    case WM_CLOSE:
        // The dialog is modeless, so it ends with DestroyWindow and not with EndDialog.
        DestroyWindow(w);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    g_instance = instance;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; i < argc; ++i) {
        // The three words count at any position; other arguments count by place. "3 2 panel" gives
        // skin 3, page 2 and the panel, while "panel 2" keeps the default skin. Text that is no
        // number becomes 0.
        const std::wstring a = argv[i];
        if (a == L"panel") g_showPanel = true;
        else if (a == L"menu") g_openMenu = true;
        else if (a == L"drop") g_dropList = true;
        else if (i == 1) g_startSkin = _wtoi(a.c_str());
        else if (i == 2) g_startPage = _wtoi(a.c_str());
    }
    LocalFree(argv);
    // The window classes must be registered before the dialog is created, or the controls in its
    // template that use them cannot be made.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    if (!CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_DEMO), nullptr, MainProc, 0)) return 1;
    ShowWindow(g_main, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A message handled here has already been dispatched, so it must not go through
        // DispatchMessageW again.
        if (IsDialogMessageW(g_main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
