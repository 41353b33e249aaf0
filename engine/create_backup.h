#pragma once
// Writing one backup set from the two source lists. Knows no window: progress, cancel and the
// file-limit question go through RunEvents; everything that went wrong comes back in the
// RunResult, and the set's log lies beside its index.
#include <functional>
#include <string>
#include <vector>

#include "base/file_limit.h"
#include "engine/run_events.h"
#include "engine/run_result.h"

namespace bv {

// The most files a folder may hold to be archived without asking, unless the user raised it.
inline constexpr long long kFileLimit = kDefaultFileLimit;

struct BackupRequest {
    std::string name;                 // backup name, as typed
    std::string destination;          // destination folder text
    std::vector<std::string> folders; // lines of the folder list
    std::vector<std::string> keys;    // lines of the key list
    // Exclusion patterns (base/exclude_patterns.h): what they match is neither archived nor
    // opened, and a folder they name is not entered. One refused pattern and nothing is saved.
    std::vector<std::string> exclusions;
    int level = 9;                    // compression level 0..9
    long long fileLimit = kFileLimit; // a folder of more files is archived only if the user says so
    std::string comment;              // archive comment
    // Written into the set's log.
    std::string programVersion;
    std::string settingsSource;       // where the lists and options came from
    // Read back each archive and export once written (every entry inflated and its CRC
    // compared, as many entries as files added; the export parsed): one that fails makes the
    // whole set fail, with no index.
    bool verify = true;
    // Not empty: every archive is encrypted with it (zip's AES format, AES-256), and every
    // registry export kept encrypted as the only entry of such an archive under its own name.
    std::string password;
    // Save only what changed since the newest sound set of the same name in the destination
    // (its base), unless a full set is due: every `fullEvery` sets, for a folder the base did
    // not save, when no sound base with a file list is there, or when a set of its chain is
    // missing or unsound. Off: a full set.
    bool incremental = false;
    int fullEvery = 7;  // 1..99: with 1 every set is full
    // Called with each archive or export once it is on disk, before it is read back (tests
    // damage the file here).
    std::function<void(const std::string& path)> afterWrite;
};

// Runs the whole backup. Every archive and export is written under a temporary name and
// flushed; only when all of them are there do they get their names, then the log, and the
// index last. Cancel, a full disk or a set with nothing in it leave no file of the run. The
// run claims its stem first (see run_leftovers.h): a run of the same name into the same folder
// in the same second takes the next set number.
// Ends Done, DoneWithWarnings (something left out), Failed (no index) or Cancelled. A file
// that does not read back sound is a FileUnsound problem (final archive or export path, why).
RunResult CreateBackup(const BackupRequest& request, const RunEvents& events);

// The present local date and time as the user's settings show it (short date, long time;
// the time is left out at midnight).
std::string LocalDateTimeText();

}  // namespace bv
