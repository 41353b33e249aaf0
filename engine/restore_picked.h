#pragma once
// Putting back only what the user picked of a set: files, folders and keys, in their original
// places or into another folder, with an answer for the files that stand there already. Knows no
// window: what goes wrong is returned, and the caller says it.
#include <string>
#include <vector>

#include "engine/run_events.h"
#include "engine/run_result.h"
#include "zip/zip_engine.h"

namespace bv {

struct PickedRestoreRequest {
    std::string indexPath;
    // Saved paths as the set holds them (base/restore_pick.h: files, folders, keys, "*" and "?"
    // in the last level); empty: everything of the set.
    std::vector<std::string> picks;
    // Empty: every file and key goes back where it was saved. Otherwise each saved folder's
    // picked files go below "<target>\<the folder's last name>\" and a picked key's export is
    // copied into the target as "<the key's last name>.reg" (nothing is imported).
    std::string target;
    zip::WhenFileExists whenExists = zip::WhenFileExists::KeepBoth;
    std::string programVersion;  // written into the restore's section of the set's log
    std::string password;        // an encrypted set's
};

// Restores the picked files, then the picked keys. Nothing is emptied. The set's index is held
// open, not to be deleted, while the restore runs. Only the archives that
// hold picked files are opened, and of them only their directory and the picked entries are
// read; every entry is checked against its CRC before it replaces a file or stands beside one,
// entries whose name would leave the folder are refused, links are never passed through (the
// archive engine's rules). A key's export is checked to hold only its key before it is imported
// or copied. Stops between items when cancel is requested.
//
// Problems (item / detail):
//   IndexMissing        index path                                       (outcome Failed)
//   IndexUnsound        index path / why (as a whole restore; nothing read) (outcome Failed)
//   NothingPicked       the picks joined / why                           (outcome Failed)
//   DestinationRefused  the target or a saved folder / why               (outcome Failed for the target)
//   ArchiveUnsound      archive path / why
//   FolderNotMade       folder / archive path
//   EntryDamaged        the entry's saved path / why (refused, damaged, unsupported, not written)
//   FileSkipped         the entry's saved path (with Replace: the file could not be replaced)
//   ExportUnsound       export path / the foreign key, if any (one that does not open: none)
//   KeyImportFailed, ToolNotStarted   key path
// `items` gets one line per folder restored (source, file: where it went, files: how many
// written) and per key (file: the export's copy when copied). When the set has a log, the
// restore appends its section: what was restored, where, and what each file that stood there got.
RunResult RestorePicked(const PickedRestoreRequest& request, const RunEvents& events);

// The answer for files that stand there, in the user's words ("garder les deux").
std::string PickedRestoreAnswerText(zip::WhenFileExists answer);

}  // namespace bv
