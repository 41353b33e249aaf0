/*
 * Builds the program's one dialog window and routes its messages to handlers that features
 * register by number. Three tab sheets are children of the tab control and two overlay panels are
 * children of the window; all share DialogProc, so a command from any of them reaches Dispatch
 * through HandleMessage. Create builds the controls while the window is hidden, and handlers and
 * start steps must be registered before ShowAtStart runs them and shows it. The two Switch methods
 * flip canClose_, the shared busy flag, and WM_CLOSE obeys it before saving and destroying the
 * window.
 */
#include "shell/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>
#include <stdexcept>

#include "build_config.h"
#include "shell/background_run.h"
#include "shell/main_msg.h"
#include "shell/program_version.h"
#include "shell/resource.h"
#include "base/path_text.h"
#include "win/language_module.h"
#include "win/message_box.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/program_path.h"
#include "win/text.h"

namespace bv {

MainWindow* theMainWindow = nullptr;

namespace {

// The three arrays run in step: index 0, 1 or 2 picks a sheet's template, child number and
// caption, and is also the index ShowPage uses.
constexpr int kPageDialogs[3] = {IDD_TAB_SAVE, IDD_TAB_RESTORE, IDD_TAB_SETTINGS};
constexpr int kPageIds[3] = {IDC_tsSave, IDC_tsRestore, IDC_tsSettings};
constexpr int kPageCaptions[3] = {IDS_TAB_SAVE, IDS_TAB_RESTORE, IDS_TAB_SETTINGS};
constexpr int kListItemHeight = 13;

// Controls that carry a hint, shown as a tooltip.
constexpr int kHinted[] = {
    IDC_lbDirForSave, IDC_btSelectDirForSave, IDC_btReplaceDir, IDC_btAddDir, IDC_btDelDir,
    IDC_btDelDirDoesntExist, IDC_lbKeyForSave, IDC_btReplaceKey, IDC_btAddKey, IDC_btDelKey,
    IDC_btDelKeyDoesntExist, IDC_eSelectDestinationSave, IDC_eNameForSave, IDC_btMakeSave,
    IDC_btSelectWhereSave, IDC_lbSaveFound, IDC_cbCleanDirBeforeRestore, IDC_cbEraseFileOnRestore,
    IDC_cbCleanKeyBeforeRestore, IDC_cbEraseKeyOnRestore, IDC_btRestoreSave, IDC_btVerifySave, IDC_cbSkinSelected,
    IDC_seCompressLevel, IDC_cbCheckUpdate, IDC_btCheckUpdate, IDC_cbUseCorbeille, IDC_cbVerifySave, IDC_lLink,
    IDC_cbLanguage};

// Which submenu of IDR_POPUPS belongs to which list.
int PopupIndexOf(int listId) {
    switch (listId) {
    case IDC_lbDirForSave: return 0;
    case IDC_lbKeyForSave: return 1;
    case IDC_lbSaveFound: return 2;
    // ShowPopup takes -1 as no menu, so a right click on another control does nothing.
    default: return -1;
    }
}

std::string ProgramFolder() { return ExtractFileDir(ProgramPath()); }

// Copies the font `like` uses, or the default GUI font when it has none, then changes size, weight
// and underline. A pointSize of 0 keeps the copied height.
HFONT MakeFont(HWND like, int pointSize, bool bold, bool underline) {
    LOGFONTW lf{};
    HFONT base = reinterpret_cast<HFONT>(SendMessageW(like, WM_GETFONT, 0, 0));
    GetObjectW(base ? base : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    if (pointSize) {
        HDC dc = GetDC(like);
        // A negative height means character height rather than cell height. At 96 dots per inch,
        // 14 points give MulDiv(14, 96, 72) = 19, so lfHeight is -19.
        lf.lfHeight = -MulDiv(pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(like, dc);
    }
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline;
    return CreateFontIndirectW(&lf);
}

// `ref` points at linkHot_, which ColorStatic reads when the label is repainted; here the flag is
// set and that repaint requested.
LRESULT CALLBACK LinkSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* hot = reinterpret_cast<bool*>(ref);
    switch (msg) {
    case WM_MOUSEMOVE:
        if (!*hot) {
            *hot = true;
            // Tracking ends once WM_MOUSELEAVE is sent, so it is requested again at each entry;
            // the flag keeps further moves from repeating it.
            TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&tme);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        break;
    case WM_MOUSELEAVE:
        *hot = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, *hot ? IDC_HAND : IDC_ARROW));
        return TRUE;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

MainWindow* MainWindow::Create(HINSTANCE instance) {
    auto* form = new MainWindow(instance);
    // Set before the dialog exists, so code that uses the global already works while BuildControls
    // runs inside the call below.
    theMainWindow = form;
    if (!CreateDialogIndirectParamW(instance, DialogTemplate(StringModule(), IDD_MAIN), nullptr, DialogProc,
                                    LPARAM(form))) {
        theMainWindow = nullptr;
        delete form;
        return nullptr;
    }
    return form;
}

// The window, its tab sheets and its overlay panels all share this procedure; the first
// dialog created is the window itself. No exception leaves it.
INT_PTR CALLBACK MainWindow::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        if (msg == WM_INITDIALOG) {
            auto* form = reinterpret_cast<MainWindow*>(lp);
            SetWindowLongPtrW(hwnd, DWLP_USER, lp);
            // A sheet or panel arrives with hwnd_ already set and needs no building; FALSE also
            // leaves the keyboard focus where it is.
            if (form->hwnd_) return FALSE;
            form->hwnd_ = hwnd;
            form->BuildControls();
            return TRUE;
        }
        auto* form = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, while the stored pointer
        // is still null.
        return form ? form->HandleMessage(hwnd, msg, wp, lp) : FALSE;
    } catch (const std::exception& e) {
        ShowMessage(MsgKind::Error, e.what());
        return FALSE;
    }
}

void MainWindow::BuildControls() {
    canClose_ = true;
    SetMessageOwner(hwnd_);
    SetPumpDialog(hwnd_);
    tab_ = GetDlgItem(hwnd_, IDC_PageControl);
    popups_ = LoadMenuFrom(StringModule(), IDR_POPUPS);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
                 LPARAM(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_BRIMVAULT), IMAGE_ICON, 32, 32, 0)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                 LPARAM(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_BRIMVAULT), IMAGE_ICON, 16, 16, 0)));
    // Sheets and panels come before fonts and tooltips, because Item finds controls only inside
    // dialogs that already exist.
    CreatePages();
    CreateOverlays();
    CreateFonts();
    CreateTooltips();

    for (int list : {IDC_lbDirForSave, IDC_lbKeyForSave, IDC_lbSaveFound, IDC_lbExcludeForSave})
        SendMessageW(Item(list), LB_SETITEMHEIGHT, 0, kListItemHeight);
    SetText(IDC_eNameForSave, LoadMsg(IDS_DEFAULT_BACKUP_NAME));
    // The range goes before the position, which the control clamps to it.
    SendMessageW(Item(IDC_seCompressLevelSpin), UDM_SETRANGE32, 0, 9);
    SendMessageW(Item(IDC_seCompressLevelSpin), UDM_SETPOS32, 0, 9);
    SetChecked(IDC_cbCheckUpdate, true);
    SetChecked(IDC_cbUseCorbeille, true);
    SetChecked(IDC_cbVerifySave, true);
    SetText(IDC_lLink, LoadMsg(IDS_LINK_PREFIX) + BV_WEBSITE_NAME);
    SetText(IDC_lCopy, LoadMsg(IDS_COPY_NOTICE));
    // The label keeps the address of linkHot_, so this object must outlive the label.
    SetWindowSubclass(Item(IDC_lLink), LinkSubclass, 1, DWORD_PTR(&linkHot_));

    OnCommand(IDC_btCancel, [this](int code) { if (code == BN_CLICKED) CancelClicked(); });
    OnCommand(IDC_lLink, [this](int code) { if (code == STN_CLICKED) OpenWebsite(); });
}

void MainWindow::CreatePages() {
    for (int i = 0; i < 3; ++i) {
        std::wstring caption = Widen(LoadMsg(kPageCaptions[i]));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(tab_, TCM_INSERTITEMW, i, LPARAM(&item));
        // With the tab control as parent, disabling it also blocks the controls on the sheets.
        pages_[i] = CreateDialogIndirectParamW(instance_, DialogTemplate(StringModule(), kPageDialogs[i]), tab_,
                                               DialogProc, LPARAM(this));
        SetWindowLongPtrW(pages_[i], GWLP_ID, kPageIds[i]);
    }
    // The tabs must be in place first, since TCM_ADJUSTRECT takes the tab row off the area left
    // for the sheets.
    LayoutPages();
    ShowPage(0);
}

void MainWindow::LayoutPages() {
    RECT rc;
    GetClientRect(tab_, &rc);
    SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, LPARAM(&rc));
    for (HWND page : pages_)
        SetWindowPos(page, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::CreateOverlays() {
    // The panels are children of the window and not of tab_, so they stay usable while the tab
    // control is disabled.
    wait_ = CreateDialogIndirectParamW(instance_, DialogTemplate(StringModule(), IDD_WAIT), hwnd_, DialogProc,
                                       LPARAM(this));
    status_ = CreateDialogIndirectParamW(instance_, DialogTemplate(StringModule(), IDD_STATUS), hwnd_, DialogProc,
                                         LPARAM(this));
    SetWindowLongPtrW(wait_, GWLP_ID, IDC_pWait);
    SetWindowLongPtrW(status_, GWLP_ID, IDC_pStatus);
    CentreOverlay(wait_);
    CentreOverlay(status_);
}

void MainWindow::CentreOverlay(HWND panel) const {
    RECT client, box;
    GetClientRect(hwnd_, &client);
    GetWindowRect(panel, &box);
    int w = box.right - box.left, h = box.bottom - box.top;
    // The position is relative to the client area: a 300 by 100 panel in a 600 by 400 client goes
    // to 150, 150.
    SetWindowPos(panel, HWND_TOP, (client.right - w) / 2, (client.bottom - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::CreateFonts() {
    boldFont_ = MakeFont(hwnd_, 0, true, false);
    linkFont_ = MakeFont(hwnd_, 0, true, true);
    bigFont_ = MakeFont(hwnd_, 14, true, false);
    smallFont_ = MakeFont(hwnd_, 7, false, false);
    SendMessageW(Item(IDC_lVersion), WM_SETFONT, WPARAM(boldFont_), FALSE);
    SendMessageW(Item(IDC_lLink), WM_SETFONT, WPARAM(linkFont_), FALSE);
    SendMessageW(Item(IDC_Label7), WM_SETFONT, WPARAM(bigFont_), FALSE);
    SendMessageW(Item(IDC_lWait), WM_SETFONT, WPARAM(bigFont_), FALSE);
    SendMessageW(Item(IDC_lStatus), WM_SETFONT, WPARAM(smallFont_), FALSE);
}

void MainWindow::CreateTooltips() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_, nullptr);
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    for (int id : kHinted) {
        // A hint's string number is the control number plus IDS_HINT_OFFSET; without a text or a
        // control no tooltip is added.
        std::wstring hint = Widen(LoadMsg(UINT(id + IDS_HINT_OFFSET)));
        HWND control = Item(id);
        if (hint.empty() || !control) continue;
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // The tool is the control's own window, and the tooltip subclasses it to see the mouse, so
        // no messages need relaying.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = GetParent(control);
        ti.uId = UINT_PTR(control);
        ti.lpszText = hint.data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, LPARAM(&ti));
    }
}

// GetDlgItem looks only at direct children, so the window, the sheets, the panels and the tab
// control are asked in turn. The first match wins, so a number used twice would hide the later
// control. The null checks let this work while sheets and panels are still being created; an
// unknown number gives null.
HWND MainWindow::Item(int id) const {
    if (!hwnd_) return nullptr;
    if (HWND h = GetDlgItem(hwnd_, id)) return h;
    for (HWND parent : {pages_[0], pages_[1], pages_[2], wait_, status_})
        if (parent)
            if (HWND h = GetDlgItem(parent, id)) return h;
    if (HWND h = GetDlgItem(tab_, id)) return h;
    return nullptr;
}

std::string MainWindow::Text(int id) const { return WindowText(Item(id)); }

void MainWindow::SetText(int id, const std::string& text) const { SetWindowTextW(Item(id), Widen(text).c_str()); }

// A check box in its third, indeterminate state counts as unchecked.
bool MainWindow::Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void MainWindow::SetChecked(int id, bool checked) const {
    SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int MainWindow::ActivePageIndex() const { return int(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)); }

void MainWindow::SetActivePageIndex(int index) {
    SendMessageW(tab_, TCM_SETCURSEL, index, 0);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the sheet must be switched here.
    ShowPage(index);
}

void MainWindow::ShowPage(int index) {
    for (int i = 0; i < 3; ++i) ShowWindow(pages_[i], i == index ? SW_SHOW : SW_HIDE);
    auto handler = pageShown_.find(index);
    if (handler != pageShown_.end() && handler->second) handler->second();
}

void MainWindow::ShowAtStart() {
    SetText(IDC_lVersion, ProgramVersionLabel() + " " + LoadMsg(IDS_PAR) + " Pellwin");
    SetText(IDC_eDirDestinationSave, ProgramFolder() + LoadMsg(IDS_DEFAULT_DESTINATION) + "\\");
    // Comes before restoreSettings, so those steps can still choose another sheet.
    SetActivePageIndex(2);

    // Centred on the desktop; stored settings may move it again.
    RECT box, work;
    GetWindowRect(hwnd_, &box);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area need not start at 0: one from 60 to 1920 and a window 600 wide give 60 + (1860
    // - 600) / 2 = 690.
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - (box.right - box.left)) / 2,
                 work.top + (work.bottom - work.top - (box.bottom - box.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    for (auto& step : restoreSettings) step();

    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // Pending messages are handled now, so the window can appear before the remaining steps occupy
    // this thread.
    ProcessMessages();
    for (auto& step : applySkin) step();
    for (auto& step : applyRecyclePreference) step();
    for (auto& step : startUpdateCheck) step();
}

void MainWindow::CloseAndSave() {
    for (auto& step : saveSettings) step();
}

// Each call flips the state, so calls come in pairs: the first disables the tab control and shows
// the panel, the second undoes both. SwitchProgressState flips the same canClose_ and tab control,
// so the two must not overlap: starting one inside the other would enable the tabs and allow
// closing.
void MainWindow::SwitchWaitState() {
    canClose_ = !canClose_;
    EnableWindow(tab_, !IsWindowEnabled(tab_));
    ShowWindow(wait_, IsWindowVisible(wait_) ? SW_HIDE : SW_SHOW);
    SetWindowPos(wait_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ProcessMessages();
}

void MainWindow::SwitchProgressState() {
    canClose_ = !canClose_;
    EnableWindow(tab_, !IsWindowEnabled(tab_));
    SetText(IDC_lStatus, "");
    SendMessageW(Item(IDC_pbStatus), PBM_SETPOS, 0, 0);
    ShowWindow(status_, IsWindowVisible(status_) ? SW_HIDE : SW_SHOW);
    // CancelClicked leaves the button disabled after a cancel, so it is enabled again for the next
    // run.
    EnableWindow(Item(IDC_btCancel), TRUE);
    SetWindowPos(status_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ProcessMessages();
}

// Asks first only on sheet 1 with cancelNeedsConfirmation set. After a cancel the panel stays open
// and the window busy until SwitchProgressState is called.
void MainWindow::CancelClicked() {
    HWND button = Item(IDC_btCancel);
    EnableWindow(button, FALSE);
    if (ActivePageIndex() == 1 && cancelNeedsConfirmation) {
        // Nothing more is written while the user decides.
        HoldBackgroundRun(true);
        const bool sure = Confirm(LoadMsg(IDS_CONFIRM_CANCEL_RESTORE));
        // The hold is lifted on both answers, so a run being cancelled is not still held when
        // CancelBackgroundRun is called.
        HoldBackgroundRun(false);
        if (!sure) {
            EnableWindow(button, TRUE);
            return;
        }
    }
    CancelBackgroundRun();
    SetText(IDC_lStatus, LoadMsg(IDS_CANCELLING));
}

void MainWindow::OpenWebsite() {
    ShellExecuteW(hwnd_, L"open", Widen(BV_WEBSITE_URL).c_str(), L"", L"", SW_SHOWMAXIMIZED);
}

void MainWindow::Dispatch(int id, int code) {
    auto handler = commands_.find(id);
    if (handler != commands_.end() && handler->second) handler->second(code);
}

void MainWindow::ShowPopup(int listId, POINT at) {
    int index = PopupIndexOf(listId);
    if (index < 0 || !popups_) return;
    if (at.x == -1 && at.y == -1) {  // from the keyboard: below the list's top left corner
        RECT rc;
        GetWindowRect(Item(listId), &rc);
        at = {rc.left + 8, rc.top + 8};
    }
    // TPM_RETURNCMD gives the chosen number back instead of posting WM_COMMAND, and 0 when the
    // menu is dismissed. Code 0 equals BN_CLICKED, so an entry that shares a button's number acts
    // like a click on it.
    int chosen = TrackPopupMenu(GetSubMenu(popups_, index), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    if (chosen) Dispatch(chosen, 0);
}

INT_PTR MainWindow::ColorStatic(HDC dc, HWND control) {
    int id = GetDlgCtrlID(control);
    if (id != IDC_lVersion && id != IDC_lLink) return FALSE;
    SetTextColor(dc, GetSysColor(id == IDC_lLink && linkHot_ ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    SetBkMode(dc, TRANSPARENT);
    // The returned brush paints the label's background. It belongs to the system and must not be
    // deleted.
    return INT_PTR(GetSysColorBrush(COLOR_BTNFACE));
}

INT_PTR MainWindow::HandleMessage(HWND from, UINT msg, WPARAM wp, LPARAM lp) {
    if (from == hwnd_) {
        auto handler = messages_.find(msg);
        LRESULT result = 0;
        // A registered handler sees the window's own messages first and, by returning true,
        // replaces the handling below; for WM_CLOSE that would include CloseAndSave.
        if (handler != messages_.end() && handler->second && handler->second(wp, lp, result)) {
            // A dialog procedure's return value only says whether the message was handled; the
            // result itself travels through DWLP_MSGRESULT.
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }
    switch (msg) {
    case WM_COMMAND: {
        int id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDOK && lp == 0) {  // Enter in an edit box
            HWND focus = GetFocus();
            // The code goes to whichever control has the focus, not only edit boxes, so handlers
            // must check `code` before acting.
            if (focus) Dispatch(GetDlgCtrlID(focus), kEnterPressed);
            return TRUE;
        }
        if (id == IDCANCEL && lp == 0) return TRUE;  // Escape does not close the window
        Dispatch(id, code);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->hwndFrom == tab_ && hdr->code == TCN_SELCHANGE) {
            ShowPage(ActivePageIndex());
            return TRUE;
        }
        return FALSE;
    }
    case WM_VKEYTOITEM: {
        int listId = GetDlgCtrlID(HWND(lp));
        auto handler = listKeys_.find(listId);
        // -2 tells the list box the key is dealt with, -1 asks for its normal action. A negative
        // GetKeyState means Ctrl is down.
        if (handler != listKeys_.end() && handler->second(LOWORD(wp), GetKeyState(VK_CONTROL) < 0)) return -2;
        return -1;
    }
    case WM_CONTEXTMENU:
        // The macros keep the sign, since screens left of or above the main one have negative
        // coordinates.
        ShowPopup(GetDlgCtrlID(HWND(wp)), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return ColorStatic(HDC(wp), HWND(lp));
    case WM_CLOSE:
        if (from != hwnd_) return FALSE;
        // While busy, the message is swallowed and the window stays open. Saving comes before
        // DestroyWindow because its steps may still read the controls.
        if (MayClose()) {
            CloseAndSave();
            DestroyWindow(hwnd_);
        }
        return TRUE;
    case WM_DESTROY:
        // Sheets and panels get WM_DESTROY here too; only the window itself may end the message
        // loop.
        if (from == hwnd_) PostQuitMessage(0);
        return FALSE;
    }
    return FALSE;
}

void ShowStatus(const std::string& text) {
    if (!theMainWindow) return;
    theMainWindow->SetText(IDC_lStatus, text);
    // Paints at once instead of waiting for the message loop, so the text shows even while this
    // thread is busy.
    UpdateWindow(theMainWindow->Item(IDC_lStatus));
}

// A maximum of 0 keeps the range already set. A new range must precede the position, which the bar
// clamps: 30 of 50 would stop at 20 if the old maximum were 20.
static void SetBar(int id, int position, int maximum) {
    if (!theMainWindow) return;
    HWND bar = theMainWindow->Item(id);
    if (maximum != 0) SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, position, 0);
    UpdateWindow(bar);
}

void ShowStepProgress(int position, int maximum) { SetBar(IDC_pbStatus, position, maximum); }
void ShowTotalProgress(int position, int maximum) { SetBar(IDC_pbStatusTotal, position, maximum); }

}  // namespace bv
