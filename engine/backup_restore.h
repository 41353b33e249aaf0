#pragma once
// Putting a backup set back: every folder unpacked from its archive into the folder it came
// from, then every registry key imported again from its export. Knows no window: what goes
// wrong is returned, and the caller (the Restore tab, the command line) says it.
#include <string>
#include <vector>

#include "engine/run_events.h"
#include "engine/run_result.h"

namespace bv {

struct RestoreOptions {
    bool cleanFolders = false;    // empty each destination folder first (recycle preference honoured)
    bool overwriteFiles = false;  // replace files that exist; otherwise leave them and skip them
    bool cleanKeys = false;       // delete each key, with everything under it, before the import
    bool overwriteKeys = false;   // import also over a key that exists
};

struct RestoreRequest {
    std::string indexPath;  // the set's index file; its folder is the backup folder restored from
    RestoreOptions options;
    std::string programVersion;  // written into the restore's section of the set's log
    // For an encrypted set: its archives and exports are read with it. Every entry's code is
    // checked (with the archive's check before anything is written); an export kept encrypted
    // is decrypted into a file only the user can read, imported from there and removed.
    std::string password;
};

// Restores the set: folders first, then keys, each group in the order of the index file;
// stops between items when cancel is requested.
//
// Nothing is destroyed that cannot be put back: an archive is read whole and found sound (and,
// when the set's log says how many files went into it, holding that many) before its folder is
// emptied or written, an export is checked to begin with its own key and hold nothing else
// before that key is deleted or imported; a missing or unsound one leaves its destination as
// it is; so does an archive whose declared unpacked size is more than its destination's
// volume has free (DestinationRefused, with the sizes). A volume root, a folder holding the
// backup folder, and a destination that is empty or relative are never emptied (the last are
// not written either). What the clean step could not remove is reported and the archive is
// unpacked all the same.
//
// Problems, in the order met (item / detail):
//   IndexMissing        index path                          (outcome Failed)
//   IndexUnsound        index path / why: unreadable, neither folder nor key, or an entry
//                       naming a file outside its folder (outcome Failed, nothing touched)
//   DestinationRefused  destination as written / why, from the string table
//   ArchiveUnsound      archive path / why                  (destination untouched)
//   FolderNotMade       destination with "\" / archive path
//   NotRemoved          a path the clean step left
//   ExtractErrors       archive path (nothing unpacked, or entries failed)
//   FileSkipped         file name (only with overwrite files on: it could not be replaced)
//   ExportUnsound       export path / the foreign key, if any (key untouched)
//   KeyImportFailed     key path / the tool's exit code
//   ToolNotStarted      key path
// Outcome: Cancelled when stopped, else DoneWithWarnings when any problem, else Done.
// When the set has a log, the restore appends its section to it.
RunResult RestoreSet(const RestoreRequest& request, const RunEvents& events);

// What a restore of the set is about to do, read from its index file before it starts.
struct RestorePlan {
    bool indexFound = false;
    int folders = 0;  // entries of Dirs
    int keys = 0;     // entries of Keys
    // The folders and keys it will empty, in the order it will, as the confirmation lists
    // them: existing destinations that may be emptied (absolute form, trailing "\") when clean
    // folders is on, key paths when clean keys is on.
    std::vector<std::string> emptied;
    // Of the folders emptied, those the recycle preference would send to a recycle bin that
    // their drive does not have (a network share, a USB stick): emptied for good.
    std::vector<std::string> emptiedForGood;
};
RestorePlan PlanRestore(const RestoreRequest& request);

}  // namespace bv
