#pragma once
// What a backup, verify or restore run tells its caller: how it ended and every problem met on
// the way. The window turns it into its messages; the command line into text and an exit code.
// Knows no window.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace bv {

// How a run ended; the numbers are the command line's exit codes.
enum class RunOutcome : int {
    Done = 0,              // everything saved, verified or restored
    DoneWithWarnings = 1,  // finished, but something was left out, missing or skipped
    Failed = 2,            // nothing usable written (for a backup: no index)
    Cancelled = 3,         // the user or the caller stopped it
};

// One thing that went wrong. `item` names what it concerns (a file, folder, archive, key or
// export path); `detail` carries the system's error text or other words that explain it.
struct Problem {
    enum class Kind {
        // backup side
        FolderMissing,        // a folder line that does not exist (left out silently by the window)
        FolderEmpty,          // a folder holding no file to archive
        FileLeftOut,          // a file that could not be read
        ArchiveFailed,        // an archive that could not be written
        KeyMissing,           // a key line that does not exist
        ExportFailed,         // a key export that failed
        DestinationFailed,    // the destination folder could not be made
        IndexFailed,          // the index file could not be written
        // restore side
        IndexMissing,         // the index file was not found or could not be read
        ArchiveUnsound,       // an archive missing, unreadable, or failing its check
        ExportUnsound,        // a key export missing, unreadable, or naming other keys
        DestinationRefused,   // a destination that may not be emptied (root, holds the backups, relative)
        FolderNotMade,        // a destination folder that could not be made
        NotRemoved,           // an item the clean step could not remove
        ExtractErrors,        // entries refused or damaged while unpacking
        FileSkipped,          // a file not written because one stood there (or could not be replaced)
        KeyImportFailed,      // the registry tool failed to import or delete
        ToolNotStarted,       // the registry tool could not be started
        // verification
        EntryDamaged,         // an archive entry that does not inflate or match its CRC
        Other,
        // backup side, continued
        FolderSkipped,        // a folder over the file limit, left out by the answer Ignore
        PrivilegeFailed,      // the backup privilege could not be switched (detail: why)
        DiskFull,             // the destination ran out of space: the run stopped, nothing kept
        NothingToSave,        // both lists empty
        // verification, continued
        FileUnsound,          // an archive or export of the set missing or damaged (detail: why)
        IndexUnsound,         // an index file there that names no set: unreadable, no entry, or an
                              // entry outside its folder (detail: why); nothing else is done
        // backup side, continued
        PatternRefused,       // an exclusion pattern that may not be used (item: the pattern, detail: why)
        // restore side, said but no problem (see RunResult::notes)
        AllFilesExist,        // an archive none of whose files was written: each stood there already
        // restore of picked files
        NothingPicked,        // the selection takes no file or key of the set (outcome Failed)
        // restore side, said but no problem (see RunResult::notes)
        EmptiedForGood,       // a folder emptied for good: the recycle preference is on, its drive has no bin
        // any run
        Unexpected,           // an exception the run did not expect (item: the step it was at, detail: its text)
    };
    std::string item;
    Kind kind = Kind::Other;
    std::string detail;
};

// What one exclusion pattern left out of one saved folder. A folder left out is not entered,
// so what it holds is counted neither in `files` nor in `bytes`.
struct ExclusionCount {
    std::string pattern;
    long long files = 0;
    long long folders = 0;
    std::uint64_t bytes = 0;  // of the files
};

// What became of one line of a source list (a folder or a key), for the set's log.
struct ItemReport {
    enum class Kind { Folder, Key };
    Kind kind = Kind::Folder;
    std::size_t index = 0;       // position in its list
    std::string source;          // the folder (with its separator) or the key path
    std::string file;            // the archive or export written; empty when none was kept
    bool saved = false;
    long long files = 0;         // files archived
    std::uint64_t bytesBefore = 0;  // bytes read (a key: the export's size)
    std::uint64_t bytesAfter = 0;   // bytes written
    double seconds = 0;
    std::vector<ExclusionCount> excluded;  // a folder: per pattern that left something out, in list order
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Done;
    std::vector<Problem> problems;
    // What the run says that went as asked: it makes no warning and counts in no exit code.
    std::vector<Problem> notes;
    double seconds = 0;  // wall time of the run
    double verifySeconds = 0;  // of which spent reading back what was written
    std::vector<ItemReport> items;  // every line reached, in list order (folders, then keys)
    // A backup: what kind of set it made and why, in the user's words (a line of its log).
    std::string setKind;
    std::string indexPath;          // the set's index file, once written
    std::string logPath;            // the set's log, once written
    // Old sets removed by the retention rules after the set was written.
    bool pruned = false;            // the rules ran
    int setsRemoved = 0;
    std::uint64_t bytesFreed = 0;

    void Add(Problem::Kind kind, std::string item, std::string detail = {}) {
        problems.push_back({std::move(item), kind, std::move(detail)});
    }
    bool Has(Problem::Kind kind) const {
        for (const auto& p : problems)
            if (p.kind == kind) return true;
        return false;
    }
};

}  // namespace bv
