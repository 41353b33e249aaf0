/*
 * Runs the updater's window from its creation to the end of the message loop. RunUpdater reads the
 * inputs first, then creates a modeless dialog and hands it a pointer to the MainWindow on its own
 * stack. DialogProc stores that pointer in the window's user data and finds it there for later
 * messages. Button clicks and the start timer lead to StartStop, while closing leads through
 * WM_DESTROY to the removal of the working files and the end of the loop. PrepareInputs must come
 * before BuildControls, which reads the Conf and OwnPath it fills.
 */
#include "updater/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "update/release_notes.h"
#include "updater/download.h"
#include "updater/install.h"
#include "updater/layout.h"
#include "updater/link_labels.h"
#include "updater/logic/links.h"
#include "updater/logic/progress_figures.h"
#include "updater/logic/version_text.h"
#include "updater/paths.h"
#include "updater/release_notes_view.h"
#include "updater/resource.h"
#include "updater/skin_hookup.h"
#include "win/message_box.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv::updater {

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartTimerMs = 250;

MainWindow* g_window = nullptr;  // the one window of the program

// The 32-bit range message is needed because the maximum can be a file size in bytes, far past the
// 16 bits of PBM_SETRANGE.
void SetProgressMax(HWND bar, int max) { SendMessageW(bar, PBM_SETRANGE32, 0, max); }

}  // namespace

void MainWindow::SetText(int id, const std::string& text) { SetDlgItemTextW(hwnd, id, Widen(text).c_str()); }

std::string MainWindow::Text(int id) const { return WindowText(GetDlgItem(hwnd, id)); }

void MainWindow::Enable(int id, bool on) { EnableWindow(GetDlgItem(hwnd, id), on); }

void MainWindow::SetHint(int id, const std::string& text) { SetLinkHint(Tooltip, GetDlgItem(hwnd, id), text); }

// OwnPath comes first because both the handoff values and the language module are looked up from
// it. The language also depends on Conf, so it is loaded last.
void MainWindow::PrepareInputs() {
    CanQuit = true;
    OwnPath = OwnProgramPath();
    Conf = ReadConf(OwnPath);
    // The size is the progress bar's maximum: a negative one counts as 0.
    if (Conf.FileSize < 0) Conf.FileSize = 0;
    Lang = LoadLanguageModule(OwnPath, Conf.Language);
    if (Lang.Module) SetStringModule(Lang.Module.get());
}

void MainWindow::BuildControls() {
    Conf.SizeKo = std::to_string(SizeInKo(Conf.FileSize));

    SetText(IDC_LACTUALVER, FormatMsg(LoadMsg(IDS_ACTUAL_VERSION), {VersionText(Conf.ActualVer)}));
    SetText(IDC_LNEWVER, FormatMsg(LoadMsg(IDS_NEW_VERSION), {VersionText(Conf.NewVer)}));
    SetText(IDC_LSIZEDOWN, LoadMsg(IDS_SIZE) + " " + Conf.SizeKo + " Ko");
    SetText(IDC_LAUTHOR, FormatMsg(LoadMsg(IDS_AUTHOR), {Conf.Author}));
    SetHint(IDC_LAUTHOR, Conf.Author);

    // The mail link is as wide as its text, at most kMailMaxWidth; the hint shows it whole.
    SetText(IDC_LMAIL, Conf.Mail);
    SetHint(IDC_LMAIL, Conf.Mail);
    // The width is kept at 96 DPI and handed to LayOutControls on each layout, so it must be known
    // before the first one.
    MailWidth = LinkTextWidth(GetDlgItem(hwnd, IDC_LMAIL), Conf.Mail);
    if (MailWidth > kMailMaxWidth) MailWidth = kMailMaxWidth;
    SetHint(IDC_LWEBPAGE, Conf.WebPage);

    SetProgressMax(GetDlgItem(hwnd, IDC_PROGRESSBAR), Conf.FileSize);

    HWND notesBox = GetDlgItem(hwnd, IDC_REINFOVERSION);
    PrepareNotesBox(notesBox);
    if (auto notes = ReadReleaseNotes(OwnPath)) ShowReleaseNotes(notesBox, *notes);

    ApplyHandoffSkin(hwnd, Conf.Skin);

    // This must follow the setting of the bar's maximum above, because ShowDoneState replaces that
    // range with 0 to 100. The captions come after it since ShowDoneState leaves them alone.
    if (Conf.ActualVer == Conf.NewVer) {
        ShowDoneState();
        std::string upToDate = LoadMsg(IDS_UP_TO_DATE);
        SetText(IDC_BTSTARTSTOP, upToDate);
        SetHint(IDC_BTSTARTSTOP, upToDate);
        SetText(IDC_LSTATE, upToDate);
    }

    AgentName = FileNamePart(OwnPath);
    // Beside the updater, in the update's own folder that only Administrators and SYSTEM can
    // change; never in TEMP, which every program of the user can write.
    DownloadPath = FolderPart(OwnPath) + ChangeExtension(FileNamePart(OwnPath), "_tmp.exe");
}

// Starts the update by itself when the handoff asks for it. The flag is cleared so that this
// happens once, and the short timer lets the message loop begin before the work does.
void MainWindow::ShowAtStart() {
    if (Conf.UpdateAtRun) {
        Conf.UpdateAtRun = false;
        SetTimer(hwnd, kStartTimer, kStartTimerMs, nullptr);
    }
}

// Puts the display back to zero and offers the action again. The bar's range is left as it is.
void MainWindow::ShowReadyState() {
    SetText(IDC_LTIMELEFT, LoadMsg(IDS_TIME_LEFT_ZERO));
    SendDlgItemMessageW(hwnd, IDC_PROGRESSBAR, PBM_SETPOS, 0, 0);
    SetText(IDC_LPOURCENT, "0 %");
    SetText(IDC_BTSTARTSTOP, LoadMsg(IDS_UPDATE));
    Enable(IDC_BTSTARTSTOP, true);
    Enable(IDC_BTQUIT, true);
}

void MainWindow::ShowDoneState() {
    SetText(IDC_LTIMELEFT, LoadMsg(IDS_TIME_LEFT_ZERO));
    Enable(IDC_BTSTARTSTOP, false);
    SetText(IDC_LPOURCENT, "100%");
    HWND bar = GetDlgItem(hwnd, IDC_PROGRESSBAR);
    // The range goes first, since a position is clamped to the range in force. With 100 as maximum
    // the bar is full even when the file size was 0.
    SetProgressMax(bar, 100);
    SendMessageW(bar, PBM_SETPOS, 100, 0);
    Enable(IDC_BTQUIT, true);
}

void MainWindow::FormDestroy() {
    if (Lang.Module) {
        // The order matters: string lookups must stop using the module before it is unloaded, and
        // Windows does not delete the file of a module that is still loaded.
        SetStringModule(nullptr);
        Lang.Module.reset();
        DeleteFileUtf8(Lang.Path);
    }
    std::string handoff = ChangeExtension(OwnPath, ".ini");
    if (FileExists(handoff)) DeleteFileUtf8(handoff);
    std::string notes = ChangeExtension(OwnPath, ".diz");
    if (FileExists(notes)) DeleteFileUtf8(notes);
    // The update's folder goes with the updater, a download that was not installed too. The
    // program file itself cannot go while it runs: Brimvault removes it and the folder at its
    // next start.
    if (!DownloadPath.empty() && FileExists(DownloadPath)) DeleteFileUtf8(DownloadPath);
}

namespace {

void OnTimer(MainWindow& w) {
    // A window timer repeats until it is killed. It is stopped before ProcessMessages, which could
    // otherwise dispatch another tick and enter this function again.
    KillTimer(w.hwnd, kStartTimer);
    SendDlgItemMessageW(w.hwnd, IDC_REINFOVERSION, WM_VSCROLL, SB_TOP, 0);
    ProcessMessages();
    SetForegroundWindow(w.hwnd);
    StartStop(w);
}

void OnCommand(MainWindow& w, int id, int code) {
    switch (id) {
    case IDC_BTSTARTSTOP:
        if (code == BN_CLICKED) StartStop(w);
        break;
    case IDC_BTQUIT:
        // Quitting takes the same way as the close box, so the CanQuit test under WM_CLOSE covers
        // both.
        if (code == BN_CLICKED) PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
        break;
    case IDC_LWEBPAGE:
        if (code == STN_CLICKED) OpenWebPageLink(w.hwnd, w.Conf.WebPage);
        break;
    case IDC_LMAIL:
        if (code == STN_CLICKED) OpenMailLink(w.hwnd, w.Conf.Mail);
        break;
    default:
        break;  // Enter and Esc do nothing: the window closes only through Quitter or its close box
    }
}

INT_PTR HandleMessage(MainWindow& w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        OnCommand(w, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_TIMER:
        if (wp == kStartTimer) OnTimer(w);
        return TRUE;
    case WM_SIZE:
        // Resizing can happen at any time after creation, so the layout is computed afresh from
        // the window and the stored mail width.
        LayOutControls(w.hwnd, w.MailWidth);
        return TRUE;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // The minimum is given at 96 DPI and scaled here to the window's own DPI.
        info->ptMinTrackSize.x = Scale(w.hwnd, kMinWindowWidth);
        info->ptMinTrackSize.y = Scale(w.hwnd, kMinWindowHeight);
        return TRUE;
    }
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(w.hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // WM_SIZE arrives only if the suggested rectangle changes the size, but the scale has
        // changed in either case, so the controls are laid out here too.
        LayOutControls(w.hwnd, w.MailWidth);
        return TRUE;
    }
    case WM_CLOSE:
        // While CanQuit is false the request is dropped; TRUE keeps the dialog's default handling
        // from acting on it.
        if (w.CanQuit) DestroyWindow(w.hwnd);
        return TRUE;
    case WM_DESTROY:
        // The window can be closed before the start timer has fired.
        KillTimer(w.hwnd, kStartTimer);
        w.FormDestroy();
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

// Exceptions are caught here because they must not travel through the Windows code that calls this
// procedure.
INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        if (msg == WM_INITDIALOG) {
            auto* w = reinterpret_cast<MainWindow*>(lp);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(w));
            // The handle is set before the calls below, because SetText, SetHint and the other
            // helpers reach the controls through it.
            w->hwnd = hwnd;
            SetMessageOwner(hwnd);
            SetPumpDialog(hwnd);
            // The link fonts have to be in place before BuildControls measures the mail address in
            // its font.
            SetUpLinks(*w);
            w->BuildControls();
            SizeAndCentre(hwnd);
            LayOutControls(hwnd, w->MailWidth);
            // Focus on the action button: focusing the notes box would select all its text.
            SetFocus(GetDlgItem(hwnd, IDC_BTSTARTSTOP));
            // FALSE tells the dialog manager that the focus has been set by hand; TRUE would move
            // it to the first control.
            return FALSE;
        }
        auto* w = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_INITDIALOG has stored the
        // pointer.
        if (!w) return FALSE;
        INT_PTR handled = HandleMessage(*w, msg, wp, lp);
        // This is the last message a window receives, so the links between window and object are
        // cut only now, after WM_DESTROY has used them.
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            w->hwnd = nullptr;
        }
        return handled;
    } catch (const std::exception& e) {
        ShowMessage(MsgKind::Error, e.what());
    } catch (...) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_UNKNOWN_ERROR));
    }
    return TRUE;
}

}  // namespace

int RunUpdater(HINSTANCE instance) {
    MainWindow window;
    g_window = &window;
    window.PrepareInputs();
    const DLGTEMPLATE* form = MainDialogTemplate(window.Lang.Module.get());
    // WM_INITDIALOG is handled inside this call, so the controls are filled when it returns.
    // Without a form no dialog is created and the error branch is taken.
    HWND hwnd = form ? CreateDialogIndirectParamW(instance, form, nullptr, DialogProc, LPARAM(&window)) : nullptr;
    if (!hwnd) {
        DWORD error = GetLastError();
        ShowMessage(MsgKind::Error, ErrorText(error));
        return 1;
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    window.ShowAtStart();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchOne(msg);
    g_window = nullptr;
    // The value is the one given to PostQuitMessage, 0 after a normal close.
    return int(msg.wParam);
}

}  // namespace bv::updater
