#pragma once
// The archive engine: packs a folder tree into a standard zip archive and unpacks one
// again. Backup calls AddFolder once per saved folder, restore calls ExtractAll once per
// folder archive. Paths are UTF-8 everywhere.
//
// Both calls run on the calling thread until the work is done. The heavy work runs on
// worker threads meanwhile; the calling thread only waits and runs the callbacks, so the
// window thread that calls stays responsive through `pump`. Every callback is invoked on
// the calling thread, never on a worker.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "key_memo.h"
#include "tree_walk.h"

namespace bv::zip {

struct Callbacks {
    // Percentage 0..100 of the current operation, called when it changes.
    std::function<void(int percent)> progress;
    // Called at least every 50 ms while the operation runs (process window messages here).
    std::function<void()> pump;
    // Polled as often as `pump`; true makes the operation stop soon and return cancelled.
    std::function<bool()> cancelRequested;
    // Polled with cancelRequested; while true the work waits between blocks (the caller is
    // asking the user whether to cancel), so nothing more is written meanwhile.
    std::function<bool()> holdRequested;
};

struct AddResult {
    bool ok = false;         // archive written completely (false: error, cancel or no file)
    bool cancelled = false;  // stopped by cancelRequested; the partial archive is removed
    int filesAdded = 0;      // the success count: entries in the archive
    // Files of the tree that could not be read (locked, no access, read error) or whose
    // path below the folder is longer than an entry name can be (65,535 bytes of UTF-8):
    // they are not in the archive. Paths relative to the folder, '/' between levels.
    std::vector<std::string> leftOut;
    std::string error;       // what went wrong when !ok (for a log; not a user message)
    // The entries written, in archive order, with the CRC of each file's data (kept here also
    // when the archive's AES format leaves it out of the headers).
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
    };
    std::vector<Entry> entries;
};

// Archives every file below `folder` (hidden and system files included; folders are not
// stored as entries, junctions and symbolic links are not followed) into `archivePath`,
// replacing any file there. `level` 0 stores, 1..9 deflate (9 smallest). Files whose
// extension is in the store list (IsStoredExtension) are stored at every level.
// `comment` becomes the archive comment. Large files and archives get ZIP64 records;
// names outside ASCII are stored in UTF-8 with the UTF-8 flag. An archive with no file
// is not created (ok false, filesAdded 0). `threads` 0 picks one per processor.
// A `password` encrypts every entry in zip's AES format (AE-2, AES-256, method 99), each
// with a salt of its own: the data is compressed, then encrypted, so no byte of a file
// reaches the archive in clear. The keys are derived on the worker threads; with `keys` (a
// memo of that password) each entry's keys are kept there, for the check that reads it back.
AddResult AddFolder(const std::string& folder, const std::string& archivePath, int level,
                    const std::string& comment, const Callbacks& callbacks = {}, int threads = 0,
                    std::string_view password = {}, aes::KeyMemo* keys = nullptr);

// A folder's tree walked once by the caller (ForEachFile's items, in walk order), so it can be
// counted and then archived without walking the tree a second time.
struct FolderListing {
    std::string folder;
    bool listed = false;  // false: the folder itself could not be listed
    std::vector<WalkItem> items;
};

// AddFolder for a tree listed before: files that went away since are left out like
// unreadable ones; files that came since are not archived.
AddResult AddFolder(const FolderListing& listing, const std::string& archivePath, int level,
                    const std::string& comment, const Callbacks& callbacks = {}, int threads = 0,
                    std::string_view password = {}, aes::KeyMemo* keys = nullptr);

enum class ExtractProblem {
    Refused,      // the entry's path would leave the base folder (absolute, drive, "..", "\")
    Damaged,      // CRC or data error; nothing is left on disk for it
    Unsupported,  // an unknown encryption or compression method
    WriteFailed,  // the file or one of its folders could not be created
    PasswordNeeded,  // encrypted, and no password given: nothing read
    PasswordWrong,   // encrypted with another password (its password check says so): nothing written
};

struct ExtractIssue {
    std::string name;  // the entry name as stored in the archive
    ExtractProblem problem = ExtractProblem::Damaged;
};

struct ExtractResult {
    bool ok = false;         // archive readable and extraction ran to its end
    bool cancelled = false;  // stopped by cancelRequested; files already written stay
    int extracted = 0;       // the success count: files written and checked
    // Files not written because one stood there already: with overwrite off every existing
    // file; with overwrite on a file that could not be replaced (in use, protected).
    std::vector<std::string> skipped;
    std::vector<ExtractIssue> failed;  // entries refused, damaged, unsupported, not writable
    // ExtractPicked: entries whose file was replaced, and entries written beside the file
    // that stood there (entry name, the name written in the same folder).
    std::vector<std::string> replaced;
    std::vector<std::pair<std::string, std::string>> keptBoth;
    std::string error;       // why the archive could not be read at all (when !ok)
};

// Extracts every file of `archivePath` below `baseFolder`, creating sub-folders as needed
// (the base folder must exist). Existing files are replaced only when `overwrite` is true.
// Entries are written by several worker threads at once (the callbacks still run on the
// calling thread only). A file is written straight under its name when nothing stands
// there, and removed again when its CRC turns out wrong; a file that would replace an
// existing one is written beside it and moved over it only once its CRC has been checked,
// so a damaged entry never replaces a good file. A link (symbolic link, junction) is never
// passed through, also one that takes the place of a folder while the extraction runs.
// `failed` and `skipped` list the entries in archive order.
// Entries in zip's AES format (AE-1 and AE-2, AES-128 to 256) are read with `password`:
// each entry's password check is compared before a file is made for it, and its code is
// checked before a byte of it replaces a file or is written beside one (a new file is removed
// again when its code turns out wrong).
ExtractResult ExtractAll(const std::string& archivePath, const std::string& baseFolder, bool overwrite,
                         const Callbacks& callbacks = {}, std::string_view password = {});

// What to do when a file stands already where an entry is to be written.
enum class WhenFileExists {
    Skip,      // leave it; the entry is listed in `skipped`
    Replace,   // replace it, by a copy checked beside it first
    KeepBoth,  // leave it and write the entry beside it under another name (`keptBoth`)
};

struct ExtractChoice {
    // The entries to unpack, by their name as stored; empty: every entry.
    std::function<bool(std::string_view entryName)> picked;
    WhenFileExists whenExists = WhenFileExists::Skip;
    // KeepBoth: the name for the copy of the file named `name` (last level only), `attempt`
    // counting from 1 while the names given are taken. Empty or unset: the entry is skipped.
    std::function<std::string(const std::string& name, int attempt)> besideName;
    // For entries in zip's AES format; empty: they are listed as PasswordNeeded.
    std::string password;
};

// ExtractAll for the picked entries only, with the choice's answer for existing files. Only the
// archive's directory and the picked entries' data are read; every rule of ExtractAll holds
// (names checked, links never passed through, each entry checked against its CRC, a damaged
// one never replaces or sits beside a file). The progress counts the picked entries only.
// `replaced` and `keptBoth` list, in archive order, what became of the files that stood there.
ExtractResult ExtractPicked(const std::string& archivePath, const std::string& baseFolder, const ExtractChoice& choice,
                            const Callbacks& callbacks = {});

struct Directory;
// ExtractPicked with the archive's central directory read before (ReadCentralDirectory), so a
// caller that looked into it to choose does not read it again.
ExtractResult ExtractPicked(const std::string& archivePath, const Directory& directory, const std::string& baseFolder,
                            const ExtractChoice& choice, const Callbacks& callbacks = {});
enum class PasswordCheck { NotEncrypted, Fits, Needed, Wrong };

// Whether `password` opens the archive, from the password check of its first encrypted entry
// (its salt and check only are read). A file that is no readable archive is NotEncrypted.
PasswordCheck CheckPassword(const std::string& archivePath, std::string_view password);

// True when a file of this name is stored without compression (compared without regard to
// case on the text after the last dot).
bool IsStoredExtension(std::string_view fileName);

}  // namespace bv::zip
