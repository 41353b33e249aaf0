#pragma once
// What a /backup run leaves for the user who did not watch it: the last run's record beside the
// settings file, a note of its own when the run failed before a set log was begun, and, for a
// quiet run that failed or warned, a notification from the notification area whose click
// opens the log.
#include <windows.h>

#include <string>

namespace bv {

struct RunResult;

// The reason, the set and the log of one /backup run, as it ended.
struct BackupRunNote {
    std::string settingsPath;
    bool quiet = false;
    std::string reason;  // failed before the run: why; else taken from the result
    const RunResult* result = nullptr;
};

// A destination whose drive or share is not there (an unplugged disk, a share gone): the run
// must not make it anywhere else. False for a folder that may simply be made.
bool DestinationUnreachable(const std::string& destination);

// Writes the record and, when a quiet run failed or warned, starts the program again with
// /notify and the record, to show the notification.
void RecordBackupRun(const BackupRunNote& note, int exitCode);

// /notify RECORD: the notification of the run the record tells of. Exit code 0.
int ShowLastRunNotification(const std::string& recordPath, HINSTANCE instance);

// The notification itself: an icon in the notification area with a balloon; a click on it
// opens `logPath`. Returns when it was clicked or has timed out.
void ShowRunNotification(HINSTANCE instance, const std::string& title, const std::string& text, bool failed,
                         const std::string& logPath);

// Opens a log with the program Windows gives its kind of file (Notepad where none is set).
void OpenLogFile(HWND owner, const std::string& logPath);

}  // namespace bv
