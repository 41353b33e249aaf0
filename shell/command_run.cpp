/*
 * Carries out one parsed command line, printing what happened and giving back the process exit
 * code. RunCommandLine makes the paths absolute, answers help and bad input at once, and passes
 * the other requests to a runner for their command. Backup, restore and verify settle the
 * password, then hand the engine work to RunInBackgroundAndWait and print from the RunResult it
 * returns; listing, pruning and reading contents work on the calling thread. The functions that
 * read the settings file let the command line override it, and return false with a text in
 * `failure` that the caller must print.
 */
#include "shell/command_run.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "base/app_ini_storage.h"
#include "base/backup_choices.h"
#include "base/backup_names.h"
#include "base/elapsed_time.h"
#include "base/file_limit.h"
#include "base/ini_document.h"
#include "base/retention_settings.h"
#include "base/file_io.h"
#include "engine/backup_log.h"
#include "engine/crypt_msg.h"
#include "engine/remembered_password.h"
#include "shell/crypt_options_msg.h"
#include "shell/incremental_msg.h"
#include "engine/set_password.h"
#include "shell/backup_list.h"
#include "base/restore_pick.h"
#include "engine/backup_restore.h"
#include "engine/backup_retention.h"
#include "engine/prune_sets.h"
#include "engine/recycle_bin.h"
#include "engine/retention_msg.h"
#include "engine/exclusion_text.h"
#include "engine/unexpected_error.h"
#include "engine/engine_msg.h"
#include "engine/faults_msg.h"
#include "engine/restore_picked.h"
#include "engine/set_contents.h"
#include "engine/set_model.h"
#include "shell/browse_msg.h"
#include "engine/verify_set.h"
#include "engine/backup_sets.h"
#include "engine/path_checks.h"
#include "shell/background_run.h"
#include "shell/backup_msg.h"
#include "shell/backup_tab.h"
#include "shell/command_msg.h"
#include "shell/console_output.h"
#include "shell/main_msg.h"
#include "shell/program_version.h"
#include "shell/run_progress_window.h"
#include "shell/schedule_command.h"
#include "shell/schedule_msg.h"
#include "shell/unattended_run.h"
#include "shell/settings_store.h"
#include "shell/verify_msg.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// Takes the folder from the settings file's path, separator included: "C:\Apps\a.ini" gives
// "C:\Apps\". With no separator, find_last_of gives npos, npos + 1 wraps to 0 and the result is
// empty.
std::string ProgramFolder() {
    std::string path = SettingsFilePath();
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// The numeric values of RunOutcome are the exit codes that scripts see, so renumbering the enum
// changes the command line's contract.
int ExitCodeOf(RunOutcome outcome) { return int(outcome); }

// Hands `code` back so that a caller can print and return in one statement: 0 for /?,
// kBadCommandLine after a refused command line.
int PrintUsage(int code) {
    WriteOutputLine(LoadMsg(IDS_CMD_USAGE));
    return code;
}

// The small progress window with Cancel, unless the request is quiet.
RunView ProgressView(const CommandRequest& request, HINSTANCE instance, RunProgressWindow& window) {
    // `quiet` is tested first, so a quiet run never creates the window. A window that cannot be
    // created gives the same empty view, and the run goes ahead without it. The window belongs to
    // the caller, which must keep it alive until the run has ended.
    if (request.quiet || !window.Create(instance, LoadMsg(IDS_CMD_PROGRESS_CAPTION), LoadMsg(IDS_CMD_CANCEL))) return {};
    return window.View();
}

// Notes come before problems, and both go out before the caller's closing line.
void PrintProblems(const RunResult& result) {
    for (const Problem& note : result.notes) WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {note.item, ProblemText(note)}));
    for (const Problem& problem : result.problems) {
        // Having nothing to save gets no line here, although it stays in result.problems.
        if (problem.kind == Problem::Kind::NothingToSave) continue;
        std::string what = ProblemText(problem);
        const bool named = !problem.item.empty() && problem.kind != Problem::Kind::Unexpected;  // it names its step
        WriteOutputLine(!named ? what : FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {problem.item, what}));
    }
}

// The cast drops what is below a millisecond: 1.2345 seconds becomes 1234 ms.
std::string ElapsedText(const RunResult& result) {
    return ElapsedTimeText(std::chrono::milliseconds(static_cast<long long>(result.seconds * 1000)));
}

// The password of /passwordfile: the file's first line (UTF-8, a byte-order mark left out).
// False, with the reason printed, when the file cannot be read or its first line is empty.
bool PasswordOf(const CommandRequest& request, std::string& password) {
    // Without /passwordfile the result is true with an empty password, so true alone does not mean
    // that a password was given.
    password.clear();
    if (!request.passwordFile) return true;
    std::optional<std::string> text = ReadWholeFile(*request.passwordFile);
    if (!text) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CRYPT_PASSWORD_FILE_UNREADABLE), {*request.passwordFile}));
        return false;
    }
    std::string_view line(*text);
    // The mark has to go before the line is cut, or its three bytes would become part of the
    // password. A file shorter than three bytes is fine: substr just gives a shorter view.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    // Stops at the first CR or LF: "abc\r\ndef" gives "abc". With no line break find_first_of
    // gives npos and the whole text is taken. Spaces are kept, as they may belong to the password.
    line = line.substr(0, line.find_first_of("\r\n"));
    password.assign(line);
    // `line` is a view into `text`, so the copy into `password` has to be made before the buffer
    // is overwritten.
    std::fill(text->begin(), text->end(), '\0');
    if (password.empty()) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CRYPT_PASSWORD_FILE_EMPTY), {*request.passwordFile}));
        return false;
    }
    return true;
}

// For a run that reads a set: its password, known right before anything is read or written:
// that of /passwordfile, else the one remembered in the settings file when it is the set's.
// False (said) when the set is encrypted and the password is missing or not its own.
bool PasswordForSet(const CommandRequest& request, std::string& password) {
    if (!PasswordOf(request, password)) return false;
    // Asked with whatever PasswordOf found, which is an empty password when no file was named.
    SetPassword answer = CheckSetPassword(request.path, password);
    // The remembered password is tried only when the command line named no password file. A
    // password from the file that turns out wrong is reported as wrong, not quietly replaced by
    // the remembered one.
    if (answer == SetPassword::Needed && !request.passwordFile) {
        std::string remembered, failure;
        switch (ReadRememberedPassword(SettingsFilePath(), remembered, failure).remembered) {
        // Nothing remembered: control goes on to the switch below, where `answer` is still Needed
        // and the missing password is reported.
        case Remembered::None: break;
        case Remembered::Unreadable: WriteOutputLine(failure); return false;
        case Remembered::Opened:
            // The remembered password may belong to other sets, so it is checked against this one
            // before the run. A misfit has a message of its own, since the user typed no password
            // that could be called wrong.
            if (CheckSetPassword(request.path, remembered) != SetPassword::Fits) {
                WriteOutputLine(LoadMsg(IDS_CRYPT_REMEMBERED_DOES_NOT_FIT));
                return false;
            }
            password = std::move(remembered);
            return true;
        }
    }
    switch (answer) {
    case SetPassword::Needed: WriteOutputLine(LoadMsg(IDS_CRYPT_SET_NEEDS_PASSWORD)); return false;
    case SetPassword::Wrong: WriteOutputLine(LoadMsg(IDS_CRYPT_SET_PASSWORD_WRONG)); return false;
    // A set that is not encrypted goes ahead even when /passwordfile supplied a password.
    case SetPassword::NotEncrypted:
    case SetPassword::Fits: break;
    }
    return true;
}

// Checks everything that can refuse the run before the engine starts: password file, settings,
// destination, remembered password, retention rules. `note` and `result` belong to RunBackup,
// which records them after this returns.
int MakeBackup(const CommandRequest& request, HINSTANCE instance, BackupRunNote& note, RunResult& result) {
    BackupRequest backup;
    std::string failure;
    std::string password;
    if (!PasswordOf(request, password)) return ExitCodeOf(RunOutcome::Failed);
    if (!BackupRequestFor(request, SettingsFilePath(), ProgramFolder() + LoadMsg(IDS_DEFAULT_DESTINATION) + "\\", backup, failure)) {
        WriteOutputLine(failure);
        // The console gets `failure` as it is, while the record names a missing settings file as
        // the reason when that is the case, whichever check failed.
        note.reason = FileExists(note.settingsPath)
                          ? failure
                          : FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {LoadMsg(IDS_REASON_SETTINGS_MISSING), note.settingsPath});
        return ExitCodeOf(RunOutcome::Failed);
    }
    // An unplugged disk or a share gone: the set is not made anywhere else.
    if (DestinationUnreachable(backup.destination)) {
        note.reason = FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {LoadMsg(IDS_REASON_DESTINATION_MISSING), backup.destination});
        WriteOutputLine(note.reason);
        return ExitCodeOf(RunOutcome::Failed);
    }
    // /passwordfile wins over the settings. Without it, RememberedBackupPassword leaves the
    // password empty when the settings do not ask for encryption, and fails when they do but no
    // password can be had.
    if (request.passwordFile) {
        backup.password = password;
    } else if (!RememberedBackupPassword(note.settingsPath, backup.password, failure)) {
        WriteOutputLine(failure);
        note.reason = failure;
        return ExitCodeOf(RunOutcome::Failed);
    }
    RetentionRules rules;
    // Read before the backup begins, so a bad retention setting stops the run while no set has
    // been made. It returns kBadCommandLine, not the Failed code of the checks above.
    if (!RetentionRulesFor(request, backup.settingsSource, rules, failure)) {
        WriteOutputLine(failure);
        note.reason = failure;
        return kBadCommandLine;
    }
    RunProgressWindow window;
    RunView view = ProgressView(request, instance, window);
    // Only a run with a window gets the file limit question; a quiet one keeps the view without
    // it. The limit is captured by value, so the callback does not depend on `backup`.
    if (window.Handle())
        view.fileLimit = [limit = backup.fileLimit](const std::string& folder, long long count) {
            return AskFileLimit(folder, count, limit);
        };
    // `backup` and `rules` are captured by reference, which holds because this call returns only
    // when the run has its result.
    result = RunInBackgroundAndWait(
        [&backup, &rules](const RunEvents& events) { return CreateBackupAndPrune(backup, rules, events); }, std::move(view));
    // The note keeps a pointer, not a copy. This is why `result` is a local of RunBackup: it must
    // still exist when RecordBackupRun reads the note.
    note.result = &result;
    PrintProblems(result);
    const std::string elapsed = ElapsedText(result);
    switch (result.outcome) {
    case RunOutcome::Done: WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_BACKUP_DONE), {elapsed, result.indexPath})); break;
    case RunOutcome::DoneWithWarnings:
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_BACKUP_WARNINGS), {elapsed, result.indexPath}));
        break;
    case RunOutcome::Cancelled: WriteOutputLine(LoadMsg(IDS_CMD_BACKUP_CANCELLED)); break;
    default: WriteOutputLine(LoadMsg(IDS_CMD_BACKUP_FAILED)); break;
    }
    if (result.pruned) WriteOutputLine(PruneSummaryText(result.setsRemoved, result.bytesFreed));
    if (!result.logPath.empty()) WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_LOG), {result.logPath}));
    return ExitCodeOf(result.outcome);
}

// Every /backup leaves the record of how it went beside its settings file.
int RunBackup(const CommandRequest& request, HINSTANCE instance) {
    BackupRunNote note;
    note.settingsPath = request.settingsFile.value_or(SettingsFilePath());
    note.quiet = request.quiet;
    RunResult result;
    const int code = MakeBackup(request, instance, note, result);
    // MakeBackup returns from many places; recording here, after the call, covers each of them
    // with the exit code it chose.
    RecordBackupRun(note, code);
    return code;
}

// The retention rules applied to existing sets, without making one.
int RunPrune(const CommandRequest& request) {
    RetentionRules rules;
    std::string failure;
    const std::string settingsPath = request.settingsFile.value_or(SettingsFilePath());
    // Only a file named with /settings has to exist. A missing default file is not refused here,
    // as the rules may come from the command line.
    if (request.settingsFile && !FileExists(settingsPath)) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_SETTINGS_UNREADABLE), {settingsPath}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    if (!RetentionRulesFor(request, settingsPath, rules, failure)) {
        WriteOutputLine(failure);
        return kBadCommandLine;
    }
    const std::string folder = WithTrailingSeparator(request.path);
    if (!DirectoryExists(folder)) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_FOLDER_NOT_FOUND), {folder}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    PruneRequest prune;
    prune.folder = folder;
    prune.name = request.name.value_or(std::string());
    prune.rules = rules;
    // Rules that keep everything leave nothing to remove, yet PruneSets is still called, as a dry
    // run. That way its count of the sets of this name is known, and a name without sets is
    // reported below before the message about keeping all.
    prune.dryRun = request.dryRun || rules.keepAll;
    PruneResult result = PruneSets(prune);
    // A name that matches no set is a failure, in a dry run too, so a mistyped /name does not look
    // like a successful prune.
    if (result.setsOfName == 0) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_PRUNE_NO_SET), {prune.name, folder}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    if (rules.keepAll) {
        WriteOutputLine(LoadMsg(IDS_CMD_PRUNE_KEEP_ALL));
        return ExitCodeOf(RunOutcome::Done);
    }
    std::vector<std::string> lines = PruneReportLines(result, rules);
    // A dry run swaps the closing line for one that says what would go. This relies on
    // PruneReportLines returning at least one line, with the summary last.
    if (request.dryRun) {
        wchar_t size[64] = {};
        StrFormatByteSizeW(LONGLONG(result.bytesFreed), size, 64);
        lines.back() = FormatMsg(LoadMsg(IDS_CMD_PRUNE_DRY_SUMMARY), {std::to_string(result.removed), Narrow(size)});
    }
    for (const std::string& line : lines) WriteOutputLine(line);
    // The whole report is already printed here; one set that could not be removed is enough to
    // turn the exit code into DoneWithWarnings.
    for (const PrunedSet& set : result.sets)
        if (set.fate == PrunedSet::Fate::NotRemoved) return ExitCodeOf(RunOutcome::DoneWithWarnings);
    return ExitCodeOf(RunOutcome::Done);
}

int RunList(const CommandRequest& request) {
    const std::string folder = WithTrailingSeparator(request.path);
    std::vector<BackupSet> sets;
    if (FindBackupSets(folder, sets) == ListOutcome::FolderMissing) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_FOLDER_NOT_FOUND), {folder}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    // A folder without sets gives the same exit code as a missing folder; only the printed text
    // tells them apart.
    if (sets.empty()) {
        WriteOutputLine(LoadMsg(IDS_NO_BACKUP_FOUND));
        return ExitCodeOf(RunOutcome::Failed);
    }
    // One set a line: what the window's list shows, a tab, the index file.
    for (const BackupSet& set : sets) WriteOutputLine(SetListLine(set) + "\t" + set.indexPath);
    return ExitCodeOf(RunOutcome::Done);
}

// KeepBoth leaves the switch for the shared return at the end, so a value without a case of its
// own also ends in the answer that overwrites nothing.
zip::WhenFileExists AnswerOf(IfExists answer) {
    switch (answer) {
    case IfExists::Skip: return zip::WhenFileExists::Skip;
    case IfExists::Replace: return zip::WhenFileExists::Replace;
    case IfExists::KeepBoth: break;
    }
    return zip::WhenFileExists::KeepBoth;
}

// Puts "; " between picks but not before the first: "C:\a" and "C:\b" give "C:\a; C:\b". No picks
// give an empty text.
std::string JoinedPicks(const std::vector<std::string>& picks) {
    std::string text;
    for (const std::string& pick : picks) text += (text.empty() ? "" : "; ") + pick;
    return text;
}

// One line per saved file the picks take: its saved path, size and modified time, tab-separated;
// then the saved keys the picks take, with their export's size and time.
int RunContents(const CommandRequest& request) {
    // The names of an encrypted set are in clear: a password is needed only to be checked, or to
    // read the file list of a set of only what changed.
    const Set set = OpenSet(request.path, false);
    std::string password;
    if ((request.passwordFile || set.summary.kind == SetIndex::Kind::Incremental) && !PasswordForSet(request, password))
        return ExitCodeOf(RunOutcome::Failed);
    // Tested before Sound() so that an index file that is not there gets its own message instead
    // of a general fault.
    if (set.verdict == SetIndex::Verdict::Missing) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_INDEX_NOT_FOUND), {request.path}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    if (!set.Sound()) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {request.path, set.fault}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    // An empty pick list takes everything. Files and registry keys both go through this test, so
    // /only means the same for each.
    auto picked = [&](const std::string& saved) { return request.only.empty() || AnyPickTakes(request.only, saved); };
    const SetContents contents = ReadContents(
        set,
        [&](const std::string& source) {
            // A source counts as soon as one pick may reach it. This is the coarse filter: a
            // source that passes can still yield no line, as `picked` then decides on each saved
            // path.
            if (request.only.empty()) return true;
            for (const std::string& pick : request.only)
                if (PickMayReach(pick, source)) return true;
            return false;
        },
        picked, password);
    long long lines = 0;
    bool unreadable = false;
    // An archive that cannot be read is reported, but the files found in the others are still
    // listed. `unreadable` remembers it for the exit code.
    for (const ArchiveReading& archive : contents.archives)
        if (!archive.read) {
            WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_PROBLEM), {archive.path, archive.fault}));
            unreadable = true;
        }
    for (const SavedFile& file : contents.files) {
        WriteOutputLine(file.savedPath + "\t" + std::to_string(file.size) + "\t" + LocalTimeText(file.modified));
        ++lines;
    }
    for (const SetKey& key : set.keys) {
        // A key without a path has nothing to show or to match a pick with.
        if (key.keyPath.empty() || !picked(key.keyPath)) continue;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        // When the export's size and time cannot be had, both columns stay empty but their tabs
        // are still written, so each line keeps three columns for whoever parses it.
        const bool there = FileSizeAndTime(key.exportPath, size, modified);
        WriteOutputLine(key.keyPath + "\t" + (there ? std::to_string(size) : std::string()) + "\t" +
                        (there ? LocalTimeText(modified) : std::string()));
        ++lines;
    }
    // No line at all is a failure only when each archive could be read, since an unreadable one
    // may have held what was picked. So no lines and one unreadable archive end in
    // DoneWithWarnings, and no lines without one in Failed.
    if (lines == 0 && !unreadable) {
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_NOTHING_PICKED), {JoinedPicks(request.only)}));
        return ExitCodeOf(RunOutcome::Failed);
    }
    return ExitCodeOf(unreadable ? RunOutcome::DoneWithWarnings : RunOutcome::Done);
}

// A restore stopped by an exception wrote no section of its own into the set's log: one says
// what happened.
void LogUnexpectedEnd(const std::string& indexPath, const RunResult& result) {
    // Writes only when three things hold: the run ended on an unexpected error, it has no log path
    // of its own (else the log would get a second section), and the index file exists, so there is
    // a set for the log to stand beside.
    if (!result.Has(Problem::Kind::Unexpected) || !result.logPath.empty() || !FileExists(indexPath)) return;
    // Built only for the log's text: it carries the index path and the program version, and the
    // other fields keep their defaults, also when the run was one of picked files.
    RestoreRequest restore;
    restore.indexPath = indexPath;
    restore.programVersion = ProgramVersionOrNothing();
    AppendToLog(LogPathOf(indexPath), RestoreLogLines(restore, result, LocalDateTimeText()));
}

// What a restore run printed at its end, the same for a whole set and for picked files.
int EndOfRestore(const RunResult& result) {
    PrintProblems(result);
    switch (result.outcome) {
    case RunOutcome::Done: WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_RESTORE_DONE), {ElapsedText(result)})); break;
    case RunOutcome::DoneWithWarnings:
        WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_RESTORE_WARNINGS), {ElapsedText(result)}));
        break;
    case RunOutcome::Cancelled: WriteOutputLine(LoadMsg(IDS_CMD_RESTORE_CANCELLED)); break;
    default: WriteOutputLine(LoadMsg(IDS_CMD_RESTORE_FAILED)); break;
    }
    if (!result.logPath.empty()) WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_LOG), {result.logPath}));
    return ExitCodeOf(result.outcome);
}

int RunPickedRestore(const CommandRequest& request, HINSTANCE instance) {
    PickedRestoreRequest restore;
    restore.indexPath = request.path;
    // The password is written straight into the request, so the run uses exactly the one that was
    // checked against the set.
    if (!PasswordForSet(request, restore.password)) return ExitCodeOf(RunOutcome::Failed);
    restore.picks = request.only;
    restore.target = request.to.value_or(std::string());
    restore.whenExists = AnswerOf(request.ifExists);
    restore.programVersion = ProgramVersionOrNothing();
    // Declared before the run so that it outlives the view ProgressView makes from it.
    RunProgressWindow window;
    RunResult result = RunInBackgroundAndWait([&restore](const RunEvents& events) { return RestorePicked(restore, events); },
                                              ProgressView(request, instance, window));
    // `result` is not changed by this: its logPath stays empty, so EndOfRestore prints no log line
    // for a section added here.
    LogUnexpectedEnd(request.path, result);
    return EndOfRestore(result);
}

int RunRestore(const CommandRequest& request, HINSTANCE instance) {
    // `picked` is set by any of /only, /to and /ifexists. The four clean and overwrite switches
    // are read only on the whole-set path below.
    if (request.picked) return RunPickedRestore(request, instance);
    RestoreRequest restore;
    restore.indexPath = request.path;
    if (!PasswordForSet(request, restore.password)) return ExitCodeOf(RunOutcome::Failed);
    // Filled by position with four bools: a changed order here or in the options type still
    // compiles, but would clean or overwrite the wrong thing.
    restore.options = {request.cleanDirs, request.overwriteFiles, request.cleanKeys, request.overwriteKeys};
    restore.programVersion = ProgramVersionOrNothing();
    RunProgressWindow window;
    RunResult result = RunInBackgroundAndWait([&restore](const RunEvents& events) { return RestoreSet(restore, events); },
                                              ProgressView(request, instance, window));
    LogUnexpectedEnd(request.path, result);
    return EndOfRestore(result);
}

// Checking a set from the command line: each damaged or missing file on a line of its own.
int RunVerify(const CommandRequest& request, HINSTANCE instance) {
    std::string password;
    if (!PasswordForSet(request, password)) return ExitCodeOf(RunOutcome::Failed);
    RunProgressWindow window;
    const std::string indexPath = request.path;
    RunResult result = RunInBackgroundAndWait(
        [&indexPath, &password](const RunEvents& events) { return VerifySet(indexPath, events, password); },
                                              ProgressView(request, instance, window));
    PrintProblems(result);
    switch (result.outcome) {
    case RunOutcome::Done: WriteOutputLine(LoadMsg(IDS_VERIFY_SOUND)); break;
    case RunOutcome::Cancelled: WriteOutputLine(LoadMsg(IDS_CMD_VERIFY_CANCELLED)); break;
    // Each outcome other than Done and Cancelled is worded as damage. The exit code still carries
    // the exact outcome, so a script can tell more than the text says.
    default: WriteOutputLine(FormatMsg(LoadMsg(IDS_CMD_VERIFY_DAMAGED), {indexPath})); break;
    }
    return ExitCodeOf(result.outcome);
}

// A path of the command line means what it means in the caller's current folder: each one is
// made absolute before anything uses it, so no later step meets a relative one (a bare index
// file name has no folder part to compare destinations with). One the system cannot make
// absolute stays as given, and what uses it treats it as unknown.
CommandRequest WithFullPaths(CommandRequest request) {
    auto makeFull = [](std::string& path) {
        std::string full = FullPathOf(path);
        if (!full.empty()) path = full;
    };
    makeFull(request.path);
    if (request.settingsFile) makeFull(*request.settingsFile);
    if (request.destination) makeFull(*request.destination);
    if (request.to) makeFull(*request.to);
    if (request.passwordFile) makeFull(*request.passwordFile);
    // The picks of /only stay as typed: they are compared with the paths saved in the set, not
    // looked up in the current folder. The caller's own request is untouched, as this one is a
    // copy.
    return request;
}

// The command, as the step of a run that failed on an exception outside its engine work.
std::string CommandStep(const CommandRequest& request) {
    switch (request.kind) {
    case CommandKind::Backup: return "/backup";
    case CommandKind::Restore: return "/restore " + request.path;
    case CommandKind::Verify: return "/verify " + request.path;
    case CommandKind::List: return "/list " + request.path;
    case CommandKind::Prune: return "/prune " + request.path;
    case CommandKind::Contents: return "/contents " + request.path;
    case CommandKind::Schedule: return "/schedule";
    // The remaining kinds return from RunCommandLine before its try block, so they have no step to
    // name.
    default: return {};
    }
}

}  // namespace

// Starts at 1 to leave out the program name. If Windows cannot split the line, the pointer is null
// and the list stays empty, which ParseCommandLine takes as a request for the window.
std::vector<std::string> ProgramArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; arguments && i < count; ++i) result.push_back(Narrow(arguments[i]));
    // The array and its strings are one block, released by a single LocalFree; Narrow has already
    // converted each string by then.
    if (arguments) LocalFree(arguments);
    return result;
}

std::string CommandErrorText(const CommandRequest& request) {
    // The request carries only the refused pattern, not why it was refused, so the pattern is
    // parsed again to get the fault for the message.
    if (request.error == CommandError::BadPattern) {
        PatternFault fault = PatternFault::Empty;
        ParseExcludePattern(request.subject, fault);
        return FormatMsg(LoadMsg(IDS_CMD_BAD), {RefusedPatternText(request.subject, fault)});
    }
    UINT id = 0;
    // There is no default, so a new CommandError needs a case here; without one `id` would stay 0.
    switch (request.error) {
    case CommandError::NoCommand: id = IDS_CMD_ERR_NO_COMMAND; break;
    case CommandError::UnknownSwitch: id = IDS_CMD_ERR_UNKNOWN_SWITCH; break;
    case CommandError::MissingValue: id = IDS_CMD_ERR_MISSING_VALUE; break;
    case CommandError::BadLevel: id = IDS_CMD_ERR_BAD_LEVEL; break;
    case CommandError::Repeated: id = IDS_CMD_ERR_REPEATED; break;
    case CommandError::Extra: id = IDS_CMD_ERR_EXTRA; break;
    case CommandError::MissingArgument: id = IDS_CMD_ERR_MISSING_ARGUMENT; break;
    case CommandError::NotForCommand: id = IDS_CMD_ERR_NOT_FOR_COMMAND; break;
    case CommandError::BadAnswer: id = IDS_CMD_ERR_BAD_ANSWER; break;
    case CommandError::BadMaxFiles: id = IDS_CMD_ERR_BAD_MAXFILES; break;
    case CommandError::DeviceName: id = IDS_CMD_ERR_DEVICE_NAME; break;
    case CommandError::BadKeep: id = IDS_CMD_ERR_BAD_KEEP; break;
    case CommandError::NameNeeded: id = IDS_CMD_ERR_NAME_NEEDED; break;
    case CommandError::BadSchedule: id = IDS_CMD_ERR_BAD_SCHEDULE; break;
    case CommandError::BadTime: id = IDS_CMD_ERR_BAD_TIME; break;
    case CommandError::BadDays: id = IDS_CMD_ERR_BAD_DAYS; break;
    case CommandError::NoDays: id = IDS_CMD_ERR_NO_DAYS; break;
    case CommandError::BadPattern:
    case CommandError::None: return {};
    }
    // Two steps: the inner text is filled with subject and other, then put into the common frame.
    // For "/keep 0" the subject is "/keep" and other is "0".
    return FormatMsg(LoadMsg(IDS_CMD_BAD), {FormatMsg(LoadMsg(id), {request.subject, request.other})});
}

// Each value comes from the command line if given there, else from the settings file, else from a
// default. On false, `failure` holds the reason and `backup` may be half filled, so it must not be
// used.
bool BackupRequestFor(const CommandRequest& request, const std::string& defaultSettings,
                      const std::string& defaultDestination, BackupRequest& backup, std::string& failure) {
    const std::string settingsPath = request.settingsFile.value_or(defaultSettings);
    // A file named with /settings has to exist, so a mistyped path does not quietly run with
    // defaults. The default file gets only the load check below.
    if (request.settingsFile && !FileExists(settingsPath)) {
        failure = FormatMsg(LoadMsg(IDS_CMD_SETTINGS_UNREADABLE), {settingsPath});
        return false;
    }
    IniDocument settings = IniDocument::Open(settingsPath);
    if (settings.LoadError()) {
        failure = FormatMsg(LoadMsg(IDS_CMD_SETTINGS_UNREADABLE), {settingsPath});
        return false;
    }
    AppIniStorage storage(settings, "General");
    backup.name = request.name.value_or(storage.ReadString("Main\\eNameForSave.Text").value_or(LoadMsg(IDS_DEFAULT_BACKUP_NAME)));
    backup.destination =
        request.destination.value_or(storage.ReadString("Main\\eDirDestinationSave.Text").value_or(defaultDestination));
    backup.folders = storage.ReadList("Main\\lbDirForSave.Items").value_or(std::vector<std::string>{});
    backup.keys = storage.ReadList("Main\\lbKeyForSave.Items").value_or(std::vector<std::string>{});
    // A settings file without the list has no pattern; the command line's come after its own.
    backup.exclusions = storage.ReadList("Main\\lbExcludeForSave.Items").value_or(std::vector<std::string>{});
    // Appended without looking for duplicates: a pattern given in both places is in the list
    // twice.
    backup.exclusions.insert(backup.exclusions.end(), request.exclusions.begin(), request.exclusions.end());
    // The level is not looked up in the settings file: it is 9 unless /level says otherwise.
    backup.level = request.level.value_or(9);
    // With /maxfiles the stored limit is not even read, so a bad one cannot stop the run. Without
    // it, a stored value that does not parse is refused rather than replaced by a default.
    if (request.maxFiles) {
        backup.fileLimit = *request.maxFiles;
    } else if (std::optional<std::string> text = storage.ReadString(kFileLimitKey)) {
        std::optional<long long> limit = ParseFileLimit(*text);
        if (!limit) {
            failure = FormatMsg(LoadMsg(IDS_MAXFILES_BAD_SETTING), {std::string(kFileLimitKey), *text});
            return false;
        }
        backup.fileLimit = *limit;
    }
    IncrementalChoice incremental;
    std::string wrongKey, wrongValue;
    // The settings are read in any case, but /full lets the run go on past a bad value.
    // /incremental does not, since the fullEvery used below comes from the same settings.
    if (!ReadIncrementalChoice(storage, incremental, wrongKey, wrongValue) && !request.full) {
        failure = FormatMsg(LoadMsg(IDS_FULLEVERY_BAD_SETTING), {wrongKey, wrongValue});
        return false;
    }
    // /incremental and /full choose for this run, whatever the settings say.
    backup.incremental = request.incremental || (incremental.incremental && !request.full);
    backup.fullEvery = incremental.fullEvery;
    backup.verify = storage.ReadBool("Main\\cbVerifySave.Checked").value_or(true);
    backup.comment = LoadMsg(IDS_ARCHIVE_COMMENT);
    backup.programVersion = ProgramVersionOrNothing();
    backup.settingsSource = settingsPath;
    // Checked on the name finally chosen, so one from the settings file is held to the same rules
    // as one from /name.
    if (!IsUsableBackupName(backup.name)) {
        failure = LoadMsg(IsDeviceName(backup.name) ? IDS_DEVICE_BACKUP_NAME : IDS_BAD_BACKUP_NAME);
        return false;
    }
    return true;
}

// Reports two things: the encryption choice, filled in on each return, and whether a password
// could be opened. `password` is empty unless the result is Opened, and `failure` is written only
// for Unreadable.
RememberedReading ReadRememberedPassword(const std::string& settingsPath, std::string& password, std::string& failure) {
    password.clear();
    IniDocument settings = IniDocument::Open(settingsPath);
    RememberedReading reading{ReadEncryptionChoice(AppIniStorage(settings, "General")), Remembered::None};
    if (reading.choice.protectedPassword.empty()) return reading;
    std::optional<std::string> remembered = UnprotectPassword(reading.choice.protectedPassword);
    if (!remembered) {
        failure = FormatMsg(LoadMsg(IDS_CRYPT_REMEMBERED_UNREADABLE), {settingsPath});
        reading.remembered = Remembered::Unreadable;
        return reading;
    }
    password = std::move(*remembered);
    reading.remembered = Remembered::Opened;
    return reading;
}

bool RememberedBackupPassword(const std::string& settingsPath, std::string& password, std::string& failure) {
    const RememberedReading reading = ReadRememberedPassword(settingsPath, password, failure);
    // With encryption off, a remembered password is dropped and the call succeeds, even when that
    // password could not be opened.
    if (!reading.choice.encrypt) {
        password.clear();
        return true;
    }
    // Unreadable has already put its reason into `failure`; None has not, so the text is supplied
    // here.
    if (reading.remembered == Remembered::None) failure = LoadMsg(IDS_CRYPT_BACKUP_NEEDS_PASSWORD);
    return reading.remembered == Remembered::Opened;
}

bool RetentionRulesFor(const CommandRequest& request, const std::string& settingsPath, RetentionRules& rules,
                       std::string& failure) {
    IniDocument settings = IniDocument::Open(settingsPath);
    AppIniStorage storage(settings, "General");
    const RetentionCountsGiven given{request.keepLast.has_value(), request.keepDaily.has_value(),
                                     request.keepWeekly.has_value(), request.keepMonthly.has_value()};
    if (auto wrong = ReadRetentionRules(storage, rules, given)) {
        failure = FormatMsg(LoadMsg(IDS_KEEP_BAD_SETTING), {wrong->key, wrong->value});
        return false;
    }
    // A side effect besides the rules: the recycle bin choice is passed on here, so /backup and
    // /prune both have it set before any set is removed. Without the setting it is on.
    SetUseRecycleBin(storage.ReadBool("Main\\cbUseCorbeille.Checked").value_or(true));
    // Pairs each optional of the request with the rule it replaces. The table holds references
    // into `request`, and a new kind of count needs a row here.
    const std::pair<const std::optional<int>&, int RetentionRules::*> overrides[] = {
        {request.keepLast, &RetentionRules::last},
        {request.keepDaily, &RetentionRules::daily},
        {request.keepWeekly, &RetentionRules::weekly},
        {request.keepMonthly, &RetentionRules::monthly},
    };
    for (const auto& [value, count] : overrides) {
        if (!value) continue;
        // The first count given over "keep all" starts from zeros, and keepAll is then false, so
        // later counts add to it: /keep 5 /keepweekly 4 ends as last 5, weekly 4, daily and
        // monthly 0. Over ordinary rules only the named count changes: last 10 and daily 7 with
        // /keep 5 become last 5 and daily 7.
        if (rules.keepAll) rules = RetentionRules{false, 0, 0, 0, 0};
        rules.*count = *value;
    }
    return true;
}

int RunCommandLine(const CommandRequest& given, HINSTANCE instance) {
    const CommandRequest request = WithFullPaths(given);
    // These kinds do no work on sets, so they are answered before the mutex is created.
    switch (request.kind) {
    case CommandKind::Help: return PrintUsage(0);
    case CommandKind::Bad:
        WriteOutputLine(CommandErrorText(request));
        return PrintUsage(kBadCommandLine);
    case CommandKind::Window: return kBadCommandLine;
    case CommandKind::Notify: return ShowLastRunNotification(request.path, instance);
    default: break;
    }
    // Held, not owned: its existence is what the updater waits on.
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, L"Brimvault"));
    // The mutex handle is declared outside the try, so it is still held while the catch prints its
    // message.
    try {
        switch (request.kind) {
        case CommandKind::Backup: return RunBackup(request, instance);
        case CommandKind::List: return RunList(request);
        case CommandKind::Prune: return RunPrune(request);
        case CommandKind::Restore: return RunRestore(request, instance);
        case CommandKind::Contents: return RunContents(request);
        case CommandKind::Schedule: return RunSchedule(request);
        // Only Verify can arrive here, as the other kinds have a case or returned above. A new
        // CommandKind needs its own case, or it would be run as a verify.
        default: return RunVerify(request, instance);
        }
    } catch (...) {
        // Work on this thread (reading a settings file, listing, pruning): the command is the step.
        WriteOutputLine(UnexpectedErrorText(CommandStep(request)));
        return ExitCodeOf(RunOutcome::Failed);
    }
}

// Builds a throwaway result so that the text is the same as for an error inside an engine run. It
// relies on FailUnexpectedly adding a problem, since front() needs one.
std::string UnexpectedErrorText(const std::string& step) {
    RunResult failed;
    FailUnexpectedly(failed, step);
    return ProblemText(failed.problems.front());
}

}  // namespace bv
