#pragma once
// What the command line asks for. Portable: no windows.h.
//
//   Brimvault.exe /backup  [/settings FILE] [/name NAME] [/dest FOLDER] [/level 0-9] [/exclude PATTERN]... [/quiet]
//   Brimvault.exe /restore INDEXFILE [/cleandirs] [/overwritefiles] [/cleankeys] [/overwritekeys] [/quiet]
//   Brimvault.exe /restore INDEXFILE [/only PATH]... [/to FOLDER] [/ifexists keep|skip|replace] [/quiet]
//   Brimvault.exe /contents INDEXFILE [/only PATH]...
//   Brimvault.exe /verify  INDEXFILE [/quiet]
//   Brimvault.exe /list    FOLDER
//   Brimvault.exe /prune   FOLDER /name NAME [/settings FILE] [/keep N] [/keepdaily J] [/keepweekly S]
//                          [/keepmonthly M] [/dryrun]
//   (/backup also takes /keep, /keepdaily, /keepweekly and /keepmonthly, /maxfiles N, and
//   /incremental or /full)
//   Brimvault.exe /schedule daily HH:MM | weekly DAYS HH:MM | logon | off [/settings FILE] [/replace]
//   Brimvault.exe /?
//   (Brimvault.exe /notify RECORD: started by a quiet /backup that failed or warned, shows its
//   notification)
//   (/backup, /restore, /contents and /verify also take /passwordfile FILE: the password of an
//   encrypted set is the file's first line; on /backup it means "encrypt with this password")
//
// Switches begin with "/" or "-" and are matched without regard to case. The argument after
// /exclude is its pattern whatever it begins with ("/build/" is a pattern).
#include <optional>
#include <string>
#include <vector>

#include "base/backup_schedule.h"

namespace bv {

enum class CommandKind { Window, Backup, Restore, Verify, List, Prune, Help, Bad, Contents, Schedule, Notify };

enum class CommandError {
    None,
    NoCommand,         // switches but no command
    UnknownSwitch,     // subject: the switch
    MissingValue,      // subject: the switch that needs a value
    BadLevel,          // subject: the value
    Repeated,          // subject: the switch given twice
    Extra,             // subject: an argument too many (a second command, a second path)
    MissingArgument,   // subject: the command that needs its path
    NotForCommand,     // subject: the switch, other: the command (or the switch it cannot go with)
    DeviceName,        // subject: the /name value, a name Windows keeps for a device
    BadKeep,           // subject: the switch, other: its value (not a count from 1 to 999)
    NameNeeded,        // subject: the command that needs /name
    BadPattern,        // subject: the refused exclusion pattern
    BadAnswer,         // subject: the value of /ifexists
    BadMaxFiles,       // subject: the switch, other: its value (not a number from 65500 to 10000000)
    BadSchedule,       // subject: the word after /schedule that is not daily, weekly, logon or off
    BadTime,           // subject: the time that is not HH:MM (00:00 to 23:59)
    BadDays,           // subject: the days that are not days of the week
    NoDays,            // subject: /schedule; a weekly schedule names no day
};

// What a restore of picked files does with a file that stands there already.
enum class IfExists { KeepBoth, Skip, Replace };

struct CommandRequest {
    CommandKind kind = CommandKind::Window;
    // /backup
    std::optional<std::string> settingsFile, name, destination;
    std::optional<int> level;
    std::optional<long long> maxFiles;  // the file limit of a folder for this run
    // /backup, /prune: the retention rules for this run, over those of the settings file
    std::optional<int> keepLast, keepDaily, keepWeekly, keepMonthly;
    bool dryRun = false;  // /prune: say what would go, remove nothing
    std::vector<std::string> exclusions;  // added to the settings file's patterns, in order
    // /restore, /verify: the index file; /list, /prune: the folder
    std::string path;
    bool cleanDirs = false, overwriteFiles = false, cleanKeys = false, overwriteKeys = false;
    // /restore of picked files, /contents: the saved paths picked (/only, repeatable), the folder
    // to restore into (/to) and the answer for existing files (/ifexists). `picked` is true when
    // any of the three was given: the restore is then one of picked files.
    std::vector<std::string> only;
    std::optional<std::string> to;
    IfExists ifExists = IfExists::KeepBoth;
    bool picked = false;
    bool quiet = false;
    // /schedule: the schedule, none for "off"; /replace: a task of that name that Brimvault did
    // not make may be replaced or removed
    std::optional<BackupSchedule> schedule;
    bool replace = false;
    // /backup: /incremental makes this run's set incremental, /full makes it full, whatever the
    // settings file says (the two together are refused)
    bool incremental = false, full = false;
    // The file whose first line is the password (never the password itself: other processes
    // can read a command line).
    std::optional<std::string> passwordFile;
    // Bad
    CommandError error = CommandError::None;
    std::string subject, other;
};

// `arguments` without the program name. No argument at all: the window.
CommandRequest ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace bv
