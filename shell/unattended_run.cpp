/*
 * Keeps a trace of an unattended backup and shows it to the user later. RecordBackupRun writes the
 * run's record and, when the run deserves a notice, starts the program again with /notify and the
 * record's path. That second process reads the record in ShowLastRunNotification and waits in
 * ShowRunNotification, with a message loop of its own, for a click or a time limit. The record
 * file is all that passes between the two processes, so it has to be written before the second one
 * starts.
 */
#include "shell/unattended_run.h"

#include <shellapi.h>

#include "base/last_run.h"
#include "base/path_text.h"
#include "engine/backup_log.h"
#include "engine/path_checks.h"
#include "engine/run_result.h"
#include "shell/command_msg.h"
#include "shell/resource.h"
#include "shell/schedule_msg.h"
#include "shell/schedule_task.h"
#include "win/program_path.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

namespace {

constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kShownFor = 60 * 1000;  // ms the icon stays for a click
constexpr wchar_t kNoticeClass[] = L"BrimvaultRunNotice";

// "C:\" of "C:\a\b", "\\server\share\" of "\\server\share\a"; "" when the path has no root.
std::string RootOf(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return path.substr(0, 3);
    if (path.rfind("\\\\", 0) == 0) {
        // In "\\server\share\a" the search from 2 finds the backslash after the server, the next
        // search the one after the share, and the root keeps that one. "\\server" alone names no
        // share and has no root; "\\server\share" gets its closing backslash added.
        const size_t server = path.find('\\', 2);
        if (server == std::string::npos) return {};
        const size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? path + "\\" : path.substr(0, share + 1);
    }
    return {};
}

// Only the first problem counts, since both branches return. One without an item, or of kind
// NothingToSave, gives its bare text; another is put together with its item. No problems give an
// empty reason.
std::string FirstReason(const RunResult& result) {
    for (const Problem& problem : result.problems) {
        const std::string what = ProblemText(problem);
        if (problem.item.empty() || problem.kind == Problem::Kind::NothingToSave) return what;
        return FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {problem.item, what});
    }
    return {};
}

// Lives on the stack of ShowRunNotification; the window only holds a pointer to it.
struct NoticeState {
    std::string logPath;
};

LRESULT CALLBACK NoticeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Null for the messages that arrive while the window is being created, before the pointer is
    // stored.
    auto* state = reinterpret_cast<NoticeState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case kIconMessage:
        // The icon's callback carries the mouse or balloon event in the low word of `lp`. A click
        // on either the balloon or the icon opens the log, and every way out posts the quit
        // message that ends the loop in ShowRunNotification.
        switch (LOWORD(lp)) {
        case NIN_BALLOONUSERCLICK:
        case WM_LBUTTONUP:
            if (state) OpenLogFile(nullptr, state->logPath);
            PostQuitMessage(0);
            return 0;
        case NIN_BALLOONTIMEOUT: PostQuitMessage(0); return 0;
        }
        return 0;
    case WM_TIMER:
        if (wp == kGiveUpTimer) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void CopyInto(wchar_t* target, size_t size, const std::string& text) {
    const std::wstring wide = Widen(text);
    // The size counts characters with the terminator, so a text too long for the icon's fixed
    // fields is cut short and still terminated.
    lstrcpynW(target, wide.c_str(), int(size));
}

}  // namespace

bool DestinationUnreachable(const std::string& destination) {
    const std::string root = RootOf(destination);
    return !root.empty() && !DirectoryExists(root);
}

void OpenLogFile(HWND owner, const std::string& logPath) {
    const std::wstring path = Widen(logPath);
    auto done = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports failure with a value of 32 or less. The path is quoted for Notepad
    // because it may contain spaces.
    if (done <= 32) ShellExecuteW(owner, L"open", L"notepad.exe", (L"\"" + path + L"\"").c_str(), nullptr, SW_SHOWNORMAL);
}

void ShowRunNotification(HINSTANCE instance, const std::string& title, const std::string& text, bool failed,
                         const std::string& logPath) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = NoticeProc;
    wc.hInstance = instance;
    wc.lpszClassName = kNoticeClass;
    // The result is not needed: on a second call in one process the class is already there and the
    // window is created from it.
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, kNoticeClass, L"Brimvault", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return;
    NoticeState state{logPath};
    // `state` has to outlive the window, so the window is destroyed before this function returns.
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(&state));

    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_INFO;
    icon.uCallbackMessage = kIconMessage;
    icon.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_BRIMVAULT), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    CopyInto(icon.szTip, ARRAYSIZE(icon.szTip), title);
    CopyInto(icon.szInfoTitle, ARRAYSIZE(icon.szInfoTitle), title);
    CopyInto(icon.szInfo, ARRAYSIZE(icon.szInfo), text);
    icon.dwInfoFlags = failed ? NIIF_ERROR : NIIF_WARNING;
    // The loop runs only when the icon was added. Without an icon there is nothing to click, and
    // the function goes straight on to release what it made.
    if (Shell_NotifyIconW(NIM_ADD, &icon)) {
        SetTimer(window, kGiveUpTimer, kShownFor, nullptr);
        MSG msg;
        // Ends both on the quit message, which gives 0, and on an error, which gives -1.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Shell_NotifyIconW(NIM_DELETE, &icon);
    }
    if (icon.hIcon) DestroyIcon(icon.hIcon);
    DestroyWindow(window);
}

int ShowLastRunNotification(const std::string& recordPath, HINSTANCE instance) {
    std::optional<LastRun> run = ReadLastRun(recordPath);
    if (!run || !DeservesNotice(*run)) return 0;
    // Outcome 1 is shown as a run with warnings, any other that deserves a notice as a failed one.
    // A record that cannot be read shows nothing, and the exit code is still 0.
    const bool failed = run->outcome != 1;
    ShowRunNotification(instance, LoadMsg(failed ? IDS_BALLOON_FAILED : IDS_BALLOON_WARNINGS),
                        FormatMsg(LoadMsg(IDS_BALLOON_CLICK), {run->reason}), failed, run->logPath);
    return 0;
}

void RecordBackupRun(const BackupRunNote& note, int exitCode) {
    LastRun run;
    SYSTEMTIME now;
    GetLocalTime(&now);
    run.when = DateTimeText(now);
    run.quiet = note.quiet;
    run.outcome = exitCode;
    run.reason = note.reason;
    if (note.result) {
        run.indexPath = note.result->indexPath;
        run.logPath = note.result->logPath;
        // A reason given by the caller wins; the result's first problem only fills an empty one.
        if (run.reason.empty()) run.reason = FirstReason(*note.result);
    }
    const std::string recordPath = LastRunPathFor(note.settingsPath);
    // A run that went wrong before its set's log was begun leaves a note of its own to open.
    const bool wentWrong = exitCode != 0 && exitCode != 3;
    if (run.logPath.empty() && wentWrong) {
        // The note's path goes into the run before the record is written, so a click on the
        // notification can open it.
        run.logPath = recordPath + ".log";
        WriteLog(run.logPath, {FormatMsg(LoadMsg(IDS_LASTRUN_LOG_HEADER), {run.when, note.settingsPath}),
                               FormatMsg(LoadMsg(IDS_LASTRUN_FAILED), {run.reason})});
    }
    WriteLastRun(recordPath, run);
    if (!DeservesNotice(run)) return;
    // The notification waits for a click in a process of its own: the run ends now, with its
    // exit code, for the script or the Task Scheduler that started it.
    const std::wstring program = Widen(ProgramPath());
    // CreateProcessW may write into its command line, so this has to be a buffer that can be
    // changed and not a constant. Both paths are quoted against spaces.
    std::wstring line = L"\"" + program + L"\" /notify \"" + Widen(recordPath) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        // Closing the handles does not end the new process; it only lets go of this one's hold on
        // it.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace bv
