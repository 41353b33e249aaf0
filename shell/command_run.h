#pragma once
// Running the program from a command line (a script, the Task Scheduler): no main window,
// output to the caller's console, an exit code that says how it went. See command_request.h.
#include <windows.h>

#include <string>
#include <vector>

#include "base/backup_choices.h"
#include "base/retention_rule.h"
#include "engine/create_backup.h"
#include "shell/command_request.h"

namespace bv {

// Exit code of a command line that could not be understood (the usage text is printed).
inline constexpr int kBadCommandLine = 4;

// The program's arguments, without its own name.
std::vector<std::string> ProgramArguments();

// The words that say what is wrong with a Bad request.
std::string CommandErrorText(const CommandRequest& request);

// The backup a /backup request asks for: lists, destination and name from the settings file
// (`defaultSettings` unless /settings names another), each replaced by its switch when given.
// False, with the reason in `failure`, when a settings file that exists cannot be read, or one
// named by /settings does not exist.
bool BackupRequestFor(const CommandRequest& request, const std::string& defaultSettings,
                      const std::string& defaultDestination, BackupRequest& backup, std::string& failure);

// The password a settings file remembers (sealed for the user): none, opened into `password`,
// or a seal that does not open (said in `failure`). The file's encryption choice beside it.
enum class Remembered { None, Opened, Unreadable };
struct RememberedReading {
    EncryptionChoice choice;
    Remembered remembered = Remembered::None;
};
RememberedReading ReadRememberedPassword(const std::string& settingsPath, std::string& password, std::string& failure);

// The password a /backup run without /passwordfile encrypts with: "" when the settings file
// does not turn encryption on, else the password remembered in it. False, with the reason in
// `failure`, when encryption is on and no password is remembered, or the remembered one cannot
// be opened (sealed by another user or on another machine).
bool RememberedBackupPassword(const std::string& settingsPath, std::string& password, std::string& failure);

// The retention rules of a /backup or /prune run: those of the settings file, each replaced by
// its switch when given (a switch turns "keep all" off). False, with the words naming the value,
// when the settings file holds a wrong one. Also takes the recycle preference from the file.
bool RetentionRulesFor(const CommandRequest& request, const std::string& settingsPath, RetentionRules& rules,
                       std::string& failure);

// Runs any request but Window and returns the exit code. Holds the "Brimvault" mutex while it
// works (an update waits for it) without taking the single-instance path.
int RunCommandLine(const CommandRequest& request, HINSTANCE instance);

// The words for the exception being handled, thrown at `step` (empty: unknown). Call it
// inside a catch block only.
std::string UnexpectedErrorText(const std::string& step);

}  // namespace bv
