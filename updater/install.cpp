#include "updater/install.h"

#include <windows.h>
#include <shellapi.h>

#include "updater/held_download.h"
#include "updater/main_window.h"
#include "updater/paths.h"
#include "updater/resource.h"
#include "win/message_box.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv::updater {

namespace {

// The single-instance mutex of the main program. Fixed here rather than read from a
// language module, so a translated product name can never skip the wait.
constexpr wchar_t kMainProgramMutex[] = L"Brimvault";

bool MainProgramRunning() {
    SetLastError(0);
    UniqueHandle mutex(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kMainProgramMutex));
    // Only a missing mutex means "not running"; access denied and the like count as running.
    return GetLastError() != ERROR_FILE_NOT_FOUND;
}

// Asks the user to close the main program until it is gone; false when the user gives up.
bool WaitForMainProgramToClose(HWND window) {
    while (MainProgramRunning()) {
        ProcessMessages();
        SetForegroundWindow(window);
        int answer = ShowMessageBox(LoadMsg(IDS_APP_RUNNING_ASK), LoadMsg(IDS_UPDATE_CAPTION), MB_OKCANCEL | MB_ICONWARNING);
        if (answer != IDOK) return false;
    }
    return true;
}

bool IsAbsolutePath(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

}  // namespace

void VerifyAndInstall(MainWindow& w) {
    w.Enable(IDC_BTSTARTSTOP, false);
    w.SetText(IDC_LSTATE, LoadMsg(IDS_CHECKING_FILE));
    // From here until it is in place, nobody else can write, rename or delete the download:
    // the file that is checked is the file that is installed.
    UniqueFile held = HoldDownload(w.DownloadPath);
    if (!held || HeldFileDigestText(held.get()) != w.Conf.FileMD5) {
        held.reset();
        w.SetText(IDC_LSTATE, LoadMsg(IDS_FILE_DAMAGED));
        w.ShowReadyState();
        DeleteFileUtf8(w.DownloadPath);
        return;
    }

    w.SetText(IDC_LSTATE, LoadMsg(IDS_APP_RUNNING_ERROR));
    if (!WaitForMainProgramToClose(w.hwnd)) {
        w.ShowReadyState();  // the download stays for the next press
        return;
    }

    w.SetText(IDC_LSTATE, LoadMsg(IDS_UPDATING));
    bool moved = IsAbsolutePath(w.Conf.OldFilePath) && InstallHeldFile(held.get(), w.Conf.OldFilePath);
    held.reset();
    if (!moved) {
        w.SetText(IDC_LSTATE, LoadMsg(IDS_CANNOT_UPDATE));
        w.ShowReadyState();  // nothing rolled back, the download kept for a new try
        return;
    }

    w.ShowDoneState();
    w.SetText(IDC_LACTUALVER, FormatMsg(LoadMsg(IDS_ACTUAL_VERSION), {w.Conf.NewVer}));
    w.SetText(IDC_LSTATE, LoadMsg(IDS_UPDATE_DONE));
    w.SetText(IDC_BTSTARTSTOP, LoadMsg(IDS_RESTART));
    w.Enable(IDC_BTSTARTSTOP, true);
    ShowMessage(MsgKind::Information, LoadMsg(IDS_UPDATE_DONE_BOX));
}

void RestartMainProgram(MainWindow& w) {
    ShellExecuteW(w.hwnd, L"open", Widen(w.Conf.OldFilePath).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    DestroyWindow(w.hwnd);
}

}  // namespace bv::updater
