#pragma once
// One backup set as everything that lists, reads, restores, checks, prunes or deletes sets sees
// it. The index file is read by one validated reader (base/set_index.h), a set's files are
// named by one rule (base/set_members.h), and an archive is opened in one place (ReadArchive
// below). Knows no window.
//
// A set is found by its index file "<stem>.ini" in its folder. Its members are the index, its
// log "<stem>.log", the archive "<stem><i>.zip" of the folder at list position i and the export
// "<stem><j>.reg" of the key at position j. The paths of archives and exports come from the
// index's entry identifiers, which must name files of the set's own folder: an index that names
// anything else is unsound and nothing is read through it.
//
// What a set holds is a list of saved files, each with the archive and entry that hold its data.
// A full set's files are all held by its own archives. A set made of only what changed since
// another (its base) will be a second source for the same list: its per-set file list names,
// for every file present when it was made, the set whose archive holds the data; the callers
// below keep reading files through SavedFile::archive without knowing which kind of set it is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/set_index.h"
#include "win/unique_handle.h"
#include "zip/zip_directory.h"

namespace bv {

// What a list of sets shows, and what prune and delete need to know of a set.
struct SetSummary {
    std::string indexPath;
    std::string folder;  // the index's folder, with its trailing "\"
    std::string stem;    // the index file's name without ".ini"
    std::int64_t number = 0;  // the digits after the stem's last "-" (0 when there are none)
    std::string name;    // General Name
    std::string date;    // General Date, display text only
    std::string line;    // name, a blank, date: one line of a list of sets
    SetIndex::Kind kind = SetIndex::Kind::Whole;
    std::string base;    // a set of only what changed: the stem of the set it was made on
};

// A saved folder of a set and the archive that holds it.
struct SetFolder {
    std::string source;       // the folder as the index gives it
    std::string identifier;   // the entry identifier "<stem><i>"
    std::string archivePath;  // the set's folder + identifier + ".zip"
};

// A saved key and its export.
struct SetKey {
    std::string keyPath;
    std::string identifier;
    std::string exportPath;  // the set's folder + identifier + ".reg"
};

// A set read from its index file: sound or not, and why.
struct Set {
    SetIndex::Verdict verdict = SetIndex::Verdict::Missing;
    std::string fault;  // why it is not sound, in the user's words ("" when sound or missing)
    SetSummary summary;
    std::vector<SetFolder> folders;  // in the order of the index
    std::vector<SetKey> keys;
    // The index held open for reading, not to be deleted (when asked for): a prune or a delete
    // started meanwhile leaves a held set where it is.
    UniqueFile hold;

    bool Sound() const { return verdict == SetIndex::Verdict::Sound; }
};

// Reads the set of `indexPath` through the validated index reader. With `hold`, the index stays
// open for as long as the Set lives.
Set OpenSet(const std::string& indexPath, bool hold);

enum class ListOutcome { Listed, FolderMissing };

// The sets of one folder, in the order the file system gives them: every index file whose
// General Name and Date are both there (others are no index files). FolderMissing (and no sets)
// when there is no such folder.
ListOutcome ListSets(const std::string& folder, std::vector<SetSummary>& sets);

// A summary alone, from the index file; its line is empty when the file is no index file.
SetSummary SummaryOf(const std::string& indexPath);

// An archive of a set with its central directory read (nothing of its entries' data or local
// headers). ReadArchive is the one place where a set's archive is opened for reading: a password
// for an encrypted set will be given there and kept here for the extraction.
struct ArchiveReading {
    std::string path;
    bool read = false;
    std::string fault;  // why it could not be read, in the user's words (missing, unreadable)
    zip::Directory directory;
};
ArchiveReading ReadArchive(const std::string& archivePath);

// A file of a set: where it was saved from, and the archive and entry that hold its data.
struct SavedFile {
    std::string savedPath;      // the saved folder and the entry's path, "\" between levels
    std::size_t folder = 0;     // its saved folder: an index into Set::folders
    std::size_t archive = 0;    // the archive holding its data: an index into SetContents::archives
    std::size_t entry = 0;      // its entry: an index into that archive's directory
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
};

// What a set holds of the folders asked for. A full set's files are held by its own archives
// (archives[i] is then the archive of folders[i] when that folder was asked for); a set of only
// what changed will add the archives of the sets of its chain that hold its unchanged files.
struct SetContents {
    std::vector<ArchiveReading> archives;
    std::vector<std::size_t> archiveOfFolder;  // per Set::folders: index into archives, or kNone
    std::vector<SavedFile> files;              // in index order, archive order within a folder
    std::vector<UniqueFile> holds;             // the indexes of the sets read from, held open
    // A set of only what changed whose list or chain cannot be read: why. No file is given, and
    // `archives` holds one unreadable reading, of the index or the list, with the same fault.
    std::string fault;
    static constexpr std::size_t kNone = ~std::size_t{0};
};

// The files of the saved folders `wanted` takes (by the folder as the index gives it), filtered
// by `accept` (by saved path; empty: every file). Only the archives of wanted folders are opened,
// and of them only their central directory is read. Folder entries and empty names are left out.
// An archive that cannot be read is in `archives` with its fault, and gives no file.
// A set of only what changed is read through its file list: its files are those present when
// it was made, each from the archive of the set of its chain that holds its data; a damaged
// list or chain gives no file and one unreadable "archive" that names the fault. `password`
// opens the file list of an encrypted set.
SetContents ReadContents(const Set& set, const std::function<bool(const std::string& savedFolder)>& wanted,
                         const std::function<bool(const std::string& savedPath)>& accept,
                         std::string_view password = {});

// The member files of a set in its folder, by the one naming rule of base/set_members.h: the
// index, the log, every "<stem><digits>.zip" and "<stem><digits>.reg" that no longer stem of
// another index of the folder explains, and the leftovers of a run of that set. Names without
// folder. Prune and delete remove a set by this list (and later, with a set's dependants, by one
// chain-aware rule).
std::vector<std::string> SetMemberFiles(const SetSummary& set);

}  // namespace bv
