#include "test_window.h"

#include <commctrl.h>

#include "win/text.h"

namespace bv::skin::test {

namespace {

HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, HWND parent) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

const wchar_t* RegisterTopClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"BvSkinTestWindow";
        RegisterClassW(&wc);
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        return L"BvSkinTestWindow";
    }();
    return name;
}

}  // namespace

TestWindow::TestWindow() {
    top = CreateWindowExW(0, RegisterTopClass(), L"Brimvault", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                          10, 10, 480, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    tab = Child(WC_TABCONTROLW, L"", WS_CLIPCHILDREN, 4, 4, 460, 250, top);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"  Options");
    TabCtrl_InsertItem(tab, 0, &item);
    page = CreateWindowExW(WS_EX_CONTROLPARENT, L"#32770", L"", WS_CHILD | WS_VISIBLE, 4, 30, 450, 210, tab, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    group = Child(L"Button", L"Apparence:", BS_GROUPBOX, 4, 4, 440, 60, page);
    button = Child(L"Button", L"Ajouter", BS_PUSHBUTTON, 10, 70, 100, 26, page);
    check = Child(L"Button", L"Vérifier", BS_AUTOCHECKBOX, 120, 70, 150, 20, page);
    label = Child(L"Static", L"Skin disponible:", SS_LEFT, 10, 100, 150, 16, page);
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"9", WS_CHILD | WS_VISIBLE, 10, 120, 80, 22, page, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    updown = Child(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 0, 0, page);
    SendMessageW(updown, UDM_SETBUDDY, WPARAM(edit), 0);
    list = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           200, 100, 200, 80, page, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(L"C:\\Données\\"));
    combo = Child(L"ComboBox", L"", CBS_DROPDOWNLIST, 10, 150, 150, 200, page);
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"Green purple"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    panel = CreateWindowExW(0, L"#32770", L"", WS_CHILD | WS_BORDER, 60, 260, 300, 100, top, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    progress = Child(PROGRESS_CLASSW, L"", WS_BORDER, 10, 10, 200, 16, panel);
    SendMessageW(progress, PBM_SETPOS, 50, 0);
    // Not shown: the tests read what the windows paint through WM_PRINTCLIENT.
}

TestWindow::~TestWindow() { DestroyWindow(top); }

std::string FreshFolder(const char* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + Widen(name) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + fd.cFileName).c_str());
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    return Narrow(folder);
}

COLORREF PrintedPixel(HWND window, int x, int y) {
    RECT r;
    GetClientRect(window, &r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageW(window, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}

}  // namespace bv::skin::test
