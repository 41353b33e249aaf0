#pragma once
// What the last /backup run of a settings file came to, kept in a small file beside that
// settings file ("Brimvault.lastrun" beside "Brimvault.ini"): when it ran, whether it was
// unattended, how it ended and why, its set and its log. The window reads it at its start.
#include <optional>
#include <string>

namespace bv {

struct LastRun {
  std::string when;     // local date and time as the user reads them
  bool quiet = false;   // run with /quiet: nobody saw it
  int outcome = 0;      // the exit code: 0 done, 1 warnings, 2 failed, 3 cancelled, 4 refused
  std::string reason;   // failed or warned: the first reason, in words
  std::string indexPath;
  std::string logPath;  // the set's log, or the run's own note when no set was begun
};

// "X.lastrun" beside "X.ini".
std::string LastRunPathFor(const std::string& settingsPath);

bool WriteLastRun(const std::string& path, const LastRun& run);
std::optional<LastRun> ReadLastRun(const std::string& path);

// The window's start shows a line for an unattended run that failed, warned, or was refused
// (a wrong value in its settings file: nothing was made).
bool DeservesNotice(const LastRun& run);

}  // namespace bv
