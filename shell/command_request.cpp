/*
 * Turns the program's arguments into a CommandRequest, or into one of kind Bad that names the
 * error and the argument at fault. ParseCommandLine goes through the arguments once, storing
 * values and noting the options as the user wrote them. Rules that depend on the command are
 * checked after that pass, so options may stand before or after the command switch. The words of a
 * schedule are collected on the way and read at the end by WithSchedule. The first error found is
 * returned, and nothing is carried out here.
 */
#include "shell/command_request.h"

#include <algorithm>
#include <cctype>

#include "base/backup_names.h"
#include "base/file_limit.h"
#include "base/retention_settings.h"
#include "base/exclude_patterns.h"

namespace bv {

namespace {

std::string Lower(std::string text) {
    // The detour through unsigned char is needed because std::tolower is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A lone "/" or "-" is not a switch but an ordinary word. Callers rely on the length test when
// they look at the second character.
bool IsSwitch(const std::string& argument) {
    return argument.size() > 1 && (argument[0] == '/' || argument[0] == '-');
}

// Starts from a fresh request, so values already read from the command line do not travel along
// with an error.
CommandRequest Bad(CommandError error, std::string subject, std::string other = {}) {
    CommandRequest bad;
    bad.kind = CommandKind::Bad;
    bad.error = error;
    bad.subject = std::move(subject);
    bad.other = std::move(other);
    return bad;
}

// `name` is in lower case, as it is compared with the lowered switch. `takesPath` means that one
// path must follow, or the command is refused.
struct Command {
    const char* name;
    CommandKind kind;
    bool takesPath;
};

const Command kCommands[] = {
    {"backup", CommandKind::Backup, false}, {"restore", CommandKind::Restore, true},
    {"verify", CommandKind::Verify, true},  {"list", CommandKind::List, true},
    {"prune", CommandKind::Prune, true},
    {"?", CommandKind::Help, false},        {"h", CommandKind::Help, false},
    {"help", CommandKind::Help, false},     {"contents", CommandKind::Contents, true},
    {"schedule", CommandKind::Schedule, false}, {"notify", CommandKind::Notify, true},
};

// Which command each option belongs to.
bool IsKeepOption(const std::string& option) {
    return option == "keep" || option == "keepdaily" || option == "keepweekly" || option == "keepmonthly";
}

// A value after a switch; a count may be written negative, to be refused as a count.
bool IsValueFor(const std::string& option, const std::string& argument) {
    if (!IsSwitch(argument)) return true;
    // "/keep -3" hands "-3" on to the count's own parser, while "/keep -quiet" is reported as a
    // missing value. IsSwitch has already made sure that a second character exists.
    return (IsKeepOption(option) || option == "maxfiles") && argument[0] == '-' && std::isdigit(static_cast<unsigned char>(argument[1]));
}

// An option without a line here is refused with every command. A new one therefore needs an entry
// in IsKnownOption, a line here and a branch in ParseCommandLine that stores it.
bool OptionFits(const std::string& option, CommandKind kind) {
    if (option == "settings") return kind == CommandKind::Backup || kind == CommandKind::Prune || kind == CommandKind::Schedule;
    if (option == "replace") return kind == CommandKind::Schedule;
    if (option == "name" || IsKeepOption(option)) return kind == CommandKind::Backup || kind == CommandKind::Prune;
    if (option == "dryrun") return kind == CommandKind::Prune;
    if (option == "incremental" || option == "full") return kind == CommandKind::Backup;
    if (option == "dest" || option == "level" || option == "exclude" || option == "maxfiles") return kind == CommandKind::Backup;
    if (option == "cleandirs" || option == "overwritefiles" || option == "cleankeys" || option == "overwritekeys")
        return kind == CommandKind::Restore;
    if (option == "quiet") return kind == CommandKind::Backup || kind == CommandKind::Restore || kind == CommandKind::Verify;
    if (option == "only") return kind == CommandKind::Restore || kind == CommandKind::Contents;
    if (option == "to" || option == "ifexists") return kind == CommandKind::Restore;
    if (option == "passwordfile")
        return kind == CommandKind::Backup || kind == CommandKind::Restore || kind == CommandKind::Verify ||
               kind == CommandKind::Contents;
    return false;
}

bool IsKnownOption(const std::string& option) {
    for (const char* known : {"settings", "name", "dest", "level", "cleandirs", "overwritefiles", "cleankeys",
                              "overwritekeys", "quiet", "keep", "keepdaily", "keepweekly", "keepmonthly", "dryrun", "exclude", "only", "to", "ifexists", "maxfiles",
                              "replace", "passwordfile", "incremental", "full"})
        if (option == known) return true;
    return false;
}

// The words after /schedule: daily HH:MM, weekly DAYS HH:MM, logon or off.
CommandRequest WithSchedule(CommandRequest request, const std::string& commandSwitch, const std::vector<std::string>& words) {
    if (words.empty()) return Bad(CommandError::MissingArgument, commandSwitch);
    const std::string kind = Lower(words[0]);
    // The number of words including the kind itself: "daily 18:00" has 2, "weekly", days and time
    // 3, "logon" and "off" 1. An unknown kind gives 0.
    const size_t expected = kind == "daily" ? 2 : kind == "weekly" ? 3 : kind == "logon" || kind == "off" ? 1 : 0;
    if (expected == 0) return Bad(CommandError::BadSchedule, words[0]);
    // Caught before the count is checked: "weekly 18:00" is told that the days are missing, not
    // merely that a value is.
    if (kind == "weekly" && words.size() == 2 && ParseScheduleTime(words[1])) return Bad(CommandError::NoDays, commandSwitch);
    // Names the first word too many: in "daily 18:00 now" that is words[2], "now".
    if (words.size() > expected) return Bad(CommandError::Extra, words[expected]);
    if (words.size() < expected) return Bad(CommandError::MissingValue, words.back());
    // The schedule in the request stays unset, which is how "off" differs from the other kinds.
    if (kind == "off") return request;
    BackupSchedule schedule;
    if (kind == "logon") schedule.kind = ScheduleKind::Logon;
    if (kind == "weekly") {
        std::optional<unsigned> days = ParseScheduleDays(words[1]);
        if (!days) return Bad(CommandError::BadDays, words[1]);
        schedule.kind = ScheduleKind::Weekly;
        schedule.days = *days;
    }
    if (kind != "logon") {
        std::optional<ClockTime> time = ParseScheduleTime(words.back());
        // The count is right by now, so the last word is the time for both kinds: words[1] for
        // daily, words[2] for weekly.
        if (!time) return Bad(CommandError::BadTime, words.back());
        schedule.hour = time->hour;
        schedule.minute = time->minute;
    }
    request.schedule = schedule;
    return request;
}

}  // namespace

CommandRequest ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandRequest request;
    // No arguments at all is not an error: the request goes back with its default kind.
    if (arguments.empty()) return request;

    const Command* command = nullptr;
    std::string commandSwitch;
    bool pathGiven = false;
    std::vector<std::string> seen;
    std::vector<std::pair<std::string, std::string>> options;  // option, as written
    std::vector<std::string> scheduleWords;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!IsSwitch(argument)) {
            // Must come before the path test and the refusal below: a schedule takes any number of
            // plain words here, and WithSchedule judges how many are right.
            if (command && command->kind == CommandKind::Schedule) {
                scheduleWords.push_back(argument);
                continue;
            }
            // The path has to follow its command switch, though options may stand between them. A
            // plain word before the command, or a second one after the path, is refused as extra.
            if (command && command->takesPath && !pathGiven) {
                request.path = argument;
                pathGiven = true;
                continue;
            }
            return Bad(CommandError::Extra, argument);
        }
        const std::string name = Lower(argument.substr(1));
        const Command* asCommand = nullptr;
        for (const Command& c : kCommands)
            if (name == c.name) asCommand = &c;
        if (asCommand) {
            // One command per line: in "/backup /verify" the second is the one reported.
            if (command) return Bad(CommandError::Extra, argument);
            command = asCommand;
            commandSwitch = argument;
            continue;
        }
        if (!IsKnownOption(name)) return Bad(CommandError::UnknownSwitch, argument);
        // Repeats are found by the lowered name, so "/Keep 3 -keep 5" is refused. Patterns and
        // picked paths add up instead, each repeat giving one more.
        if (name != "exclude" && name != "only" && std::find(seen.begin(), seen.end(), name) != seen.end())
            return Bad(CommandError::Repeated, argument);
        seen.push_back(name);
        options.emplace_back(name, argument);
        if (name == "exclude") {
            // A pattern may begin with "/" or "-": the next argument is taken as it is.
            if (i + 1 >= arguments.size()) return Bad(CommandError::MissingValue, argument);
            // Moves the index past the value, so the loop does not meet it again: in "/exclude
            // /quiet" the word "/quiet" is a pattern and no switch.
            const std::string& value = arguments[++i];
            PatternFault fault;
            if (!ParseExcludePattern(value, fault)) return Bad(CommandError::BadPattern, value);
            request.exclusions.push_back(value);
        } else if (name == "only" || name == "to" || name == "ifexists") {
            // Unlike a pattern, these values cannot begin with "/" or "-"; "/to /quiet" counts as
            // a missing value.
            if (i + 1 >= arguments.size() || IsSwitch(arguments[i + 1]))
                return Bad(CommandError::MissingValue, argument);
            const std::string& value = arguments[++i];
            if (name == "only") request.only.push_back(value);
            else if (name == "to") request.to = value;
            else if (Lower(value) == "keep") request.ifExists = IfExists::KeepBoth;
            else if (Lower(value) == "skip") request.ifExists = IfExists::Skip;
            else if (Lower(value) == "replace") request.ifExists = IfExists::Replace;
            else return Bad(CommandError::BadAnswer, value);
        } else if (name == "maxfiles") {
            if (i + 1 >= arguments.size() || !IsValueFor(name, arguments[i + 1]))
                return Bad(CommandError::MissingValue, argument);
            const std::string& value = arguments[++i];
            request.maxFiles = ParseFileLimit(value);
            if (!request.maxFiles) return Bad(CommandError::BadMaxFiles, argument, value);
        } else if (name == "passwordfile") {
            if (i + 1 >= arguments.size() || IsSwitch(arguments[i + 1])) return Bad(CommandError::MissingValue, argument);
            request.passwordFile = arguments[++i];
        } else if (name == "settings" || name == "name" || name == "dest" || name == "level" || IsKeepOption(name)) {
            if (i + 1 >= arguments.size() || !IsValueFor(name, arguments[i + 1]))
                return Bad(CommandError::MissingValue, argument);
            const std::string& value = arguments[++i];
            if (name == "settings") request.settingsFile = value;
            else if (name == "name") {
                // A set so named would open the device instead of writing files.
                if (IsDeviceName(value)) return Bad(CommandError::DeviceName, value);
                request.name = value;
            }
            else if (name == "dest") request.destination = value;
            else if (IsKeepOption(name)) {
                // The parser's empty result refuses the count, which is then reported together
                // with the option it was meant for. The conditional below picks the field to
                // assign to, keepMonthly being what is left.
                std::optional<int> count = ParseRetentionCount(value);
                if (!count) return Bad(CommandError::BadKeep, argument, value);
                (name == "keep" ? request.keepLast : name == "keepdaily" ? request.keepDaily
                                                   : name == "keepweekly" ? request.keepWeekly
                                                                          : request.keepMonthly) = count;
            } else {
                // Exactly one digit: "7" gives 7, while "10", "-1" and an empty value are refused.
                if (value.size() != 1 || value[0] < '0' || value[0] > '9') return Bad(CommandError::BadLevel, value);
                request.level = value[0] - '0';
            }
        } else if (name == "cleandirs") request.cleanDirs = true;
        else if (name == "overwritefiles") request.overwriteFiles = true;
        else if (name == "cleankeys") request.cleanKeys = true;
        else if (name == "overwritekeys") request.overwriteKeys = true;
        else if (name == "quiet") request.quiet = true;
        else if (name == "dryrun") request.dryRun = true;
        else if (name == "replace") request.replace = true;
        else if (name == "incremental") request.incremental = true;
        else if (name == "full") request.full = true;
    }
    if (!command) return Bad(CommandError::NoCommand, arguments.front());
    // Waits until the command is known, as an option may come before it. The message gets both
    // switches in the user's own spelling.
    for (const auto& [option, written] : options)
        if (!OptionFits(option, command->kind)) return Bad(CommandError::NotForCommand, written, commandSwitch);
    if (command->takesPath && !pathGiven) return Bad(CommandError::MissingArgument, commandSwitch);
    if (command->kind == CommandKind::Prune && !request.name) return Bad(CommandError::NameNeeded, commandSwitch);
    // One run is either incremental or full.
    if (request.incremental && request.full) {
        // Here the command can only be a backup, as both options were refused above for the
        // others. Whichever was written first, the full switch is reported as the one that does
        // not fit.
        std::string incrementalSwitch, fullSwitch;
        for (const auto& [option, written] : options) {
            if (option == "incremental") incrementalSwitch = written;
            if (option == "full") fullSwitch = written;
        }
        return Bad(CommandError::NotForCommand, fullSwitch, incrementalSwitch);
    }
    // A restore of picked files empties nothing and has its own answer for existing files.
    std::string pickSwitch;
    // Holds the last such switch written, to be named in the refusal below.
    for (const auto& [option, written] : options)
        if (option == "only" || option == "to" || option == "ifexists") pickSwitch = written;
    // The command is tested too, because "only" also goes with the contents command, where nothing
    // is restored.
    request.picked = !pickSwitch.empty() && command->kind == CommandKind::Restore;
    if (request.picked)
        for (const auto& [option, written] : options)
            if (option == "cleandirs" || option == "overwritefiles" || option == "cleankeys" || option == "overwritekeys")
                return Bad(CommandError::NotForCommand, written, pickSwitch);
    // Set last, after the common checks; up to here the kind was still the default one.
    request.kind = command->kind;
    // May still turn into a Bad request, since the schedule's words have not been looked at
    // before.
    if (command->kind == CommandKind::Schedule) return WithSchedule(request, commandSwitch, scheduleWords);
    return request;
}

}  // namespace bv
