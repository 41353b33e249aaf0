#pragma once
// What the Restore tab tells the user around a restore: the confirmation, with the folders
// and keys that will be emptied, and the messages that a restore's result calls for.
#include <string>
#include <vector>

#include "engine/run_result.h"

namespace bv {

// The question asked before a restore of the set shown as `line`; when something will be
// emptied, the first ten folders and keys follow, then "…".
std::string RestoreConfirmationText(const std::string& line, const std::vector<std::string>& emptied,
                                    const std::vector<std::string>& emptiedForGood = {});

// Shows the messages a finished restore calls for, in the order its problems were met: the
// folder that could not be made ("Erreur"), the archive that yielded nothing or with errors
// ("Attention"); then one warning listing the destinations refused, the archives and exports
// left out as unsound and what the clean step could not remove (first ten, then "…"); then
// the elapsed time unless the restore was cancelled, failed, or had nothing to restore.
// A missing index file gives its error alone.
void ShowRestoreResult(const RunResult& result, bool hadSomethingToRestore);

}  // namespace bv
