#pragma once
// The log of a set, "<stem>.log" beside its index: UTF-8 with a byte-order mark, CR LF line
// ends. A backup writes it whole; a later run on the same set (a restore) appends its section.
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backup_restore.h"
#include "engine/create_backup.h"
#include "engine/run_result.h"

namespace bv {

// The log path of an index file: the same path with ".log" for ".ini".
std::string LogPathOf(const std::string& indexPath);

// The lines of a backup's log: when, program version, settings used, destination and level,
// every folder and key with its result (files, bytes before and after, time; for an archive
// also the line of base/logged_file_counts.h), every file left out with the reason, the other
// problems, the total and the exit code.
std::vector<std::string> BackupLogLines(const BackupRequest& request, const RunResult& result,
                                        const std::string& when);

// The section a restore appends: when, program version, the options, every problem met, the
// time it took and the exit code.
std::vector<std::string> RestoreLogLines(const RestoreRequest& request, const RunResult& result,
                                         const std::string& when);

// Words that say what a problem was, for the log and the console.
std::string ProblemText(const Problem& problem);

// Writes a whole new log (replacing any file there), flushed to disk.
std::error_code WriteLog(const std::string& path, const std::vector<std::string>& lines);

// Appends lines to a log; a missing log is started with the byte-order mark.
std::error_code AppendToLog(const std::string& path, const std::vector<std::string>& lines);

}  // namespace bv
