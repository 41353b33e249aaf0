#include "updater/download.h"

#include <windows.h>
#include <commctrl.h>
#include <wininet.h>

#include <stdexcept>

#include "updater/file_digest_text.h"
#include "updater/install.h"
#include "updater/logic/progress_figures.h"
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

constexpr DWORD kChunkBytes = 1024;
constexpr int64_t kRefreshEveryMs = 200;

// A failure that ends a download attempt; `kind` names it in the message box.
struct DownloadError : std::runtime_error {
    DownloadError(std::string kindName, const std::string& message)
        : std::runtime_error(message), kind(std::move(kindName)) {}
    std::string kind;
};

bool IsConnected() {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

std::string LocaleText(LCTYPE type, const char* fallback) {
    wchar_t buffer[16]{};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 16) > 0) return Narrow(buffer);
    return fallback;
}

// Refreshes the progress bar, the percentage, the speed and the time left.
void RefreshDisplay(MainWindow& w, int64_t received, int64_t elapsedSec) {
    SendDlgItemMessageW(w.hwnd, IDC_PROGRESSBAR, PBM_SETPOS, WPARAM(received > INT32_MAX ? INT32_MAX : received), 0);
    if (auto percent = PercentDone(received, w.Conf.FileSize)) w.SetText(IDC_LPOURCENT, std::to_string(*percent) + " %");
    if (auto speed = SpeedKoPerSec(received, elapsedSec)) {
        w.SetText(IDC_LSTATE, FormatMsg(LoadMsg(IDS_SPEED), {LoadMsg(IDS_DOWNLOADING),
                                  WholeWithTwoDecimals(*speed, LocaleText(LOCALE_SDECIMAL, "."))}));
    }
    if (auto left = SecondsLeft(received, w.Conf.FileSize, elapsedSec)) {
        w.SetText(IDC_LTIMELEFT, FormatMsg(LoadMsg(IDS_TIME_LEFT), {SecondsToText(*left, LocaleText(LOCALE_STIME, ":"))}));
    }
}

void WriteAll(HANDLE file, const char* data, DWORD size) {
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr) || written != size) {
        DWORD error = GetLastError();
        throw DownloadError("FileWriteError", ErrorText(error));
    }
}

// One attempt: fetches FileToDown into DownloadPath; true when it ran to the end of the data,
// false when the user stopped it.
bool FetchToFile(MainWindow& w, bool resumeAfterStop) {
    UniqueHinternet root(InternetOpenW(Widen(w.AgentName).c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    DWORD flags = 0;
    if (!resumeAfterStop || !w.StartTimeSet) {
        // A new run: measure from now and always fetch from the server, never from the cache.
        w.StartTime = std::chrono::steady_clock::now();
        w.StartTimeSet = true;
        flags = INTERNET_FLAG_RELOAD;
    }
    w.SetText(IDC_LSTATE, LoadMsg(IDS_DOWNLOADING));

    std::wstring target = Widen(w.DownloadPath);
    if (FileExists(w.DownloadPath)) DeleteFileW(target.c_str());
    UniqueFile file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        throw DownloadError("FileCreateError", w.DownloadPath + ": " + ErrorText(error));
    }

    // A URL that cannot be opened gives no data; the digest check then rejects the empty file.
    UniqueHinternet url;
    if (root) url.reset(InternetOpenUrlW(root.get(), Widen(w.Conf.FileToDown).c_str(), nullptr, 0, flags, 0));

    char buffer[kChunkBytes];
    int64_t received = 0;
    int64_t nextRefreshMs = 0;
    DWORD n = 0;
    do {
        n = 0;
        if (url && !InternetReadFile(url.get(), buffer, kChunkBytes, &n)) n = 0;
        if (n > 0) WriteAll(file.get(), buffer, n);
        received += n;
        auto elapsed = std::chrono::steady_clock::now() - w.StartTime;
        int64_t elapsedSec = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        if (elapsedMs > nextRefreshMs) {
            nextRefreshMs = elapsedMs + kRefreshEveryMs;
            RefreshDisplay(w, received, elapsedSec);
        }
        if (!ProcessMessages()) w.StopAsked = true;  // the program is ending
        if (w.StopAsked) n = 0;
    } while (n != 0);
    // Handles close in reverse order: the URL, the root, then the file.
    url.reset();
    root.reset();
    file.reset();
    return !w.StopAsked;
}

void DownloadFile(MainWindow& w) {
    if (!IsConnected()) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_NOT_CONNECTED));
        w.ShowReadyState();
        return;
    }
    try {
        bool resumeAfterStop = w.Text(IDC_LSTATE) == LoadMsg(IDS_DOWNLOAD_CANCELLED);
        if (FetchToFile(w, resumeAfterStop)) {
            VerifyAndInstall(w);
            return;
        }
        w.SetText(IDC_LSTATE, LoadMsg(IDS_DOWNLOAD_CANCELLED));
        DeleteFileUtf8(w.DownloadPath);
        w.ShowReadyState();
    } catch (const DownloadError& e) {
        w.SetText(IDC_LSTATE, LoadMsg(IDS_UNKNOWN_ERROR));
        w.ShowReadyState();
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_ERROR_WITH_MESSAGE), {e.kind, e.what()}));
    } catch (const std::exception& e) {
        w.SetText(IDC_LSTATE, LoadMsg(IDS_UNKNOWN_ERROR));
        w.ShowReadyState();
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_EXCEPTION_WITH_MESSAGE), {e.what()}));
    }
}

}  // namespace

void StartStop(MainWindow& w) {
    std::string caption = w.Text(IDC_BTSTARTSTOP);
    if (caption == LoadMsg(IDS_UPDATE)) {
        // The window may close again when the run ends, whichever way it ends.
        struct QuitAllowedAtEnd {
            MainWindow& window;
            ~QuitAllowedAtEnd() { window.CanQuit = true; }
        } allowQuit{w};
        w.CanQuit = false;
        w.SetText(IDC_BTSTARTSTOP, LoadMsg(IDS_STOP));
        w.Enable(IDC_BTQUIT, false);
        w.StopAsked = false;
        // A complete, correct download from an earlier run is installed without fetching again.
        if (FileExists(w.DownloadPath) && FileDigestText(w.DownloadPath) == w.Conf.FileMD5)
            VerifyAndInstall(w);
        else
            DownloadFile(w);
    } else if (caption == LoadMsg(IDS_STOP)) {
        w.StopAsked = true;  // the download loop sees it after its current chunk
    } else if (caption == LoadMsg(IDS_RESTART)) {
        RestartMainProgram(w);
    }
}

}  // namespace bv::updater
