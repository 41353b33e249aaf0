#pragma once
// The messages the window shows at the end of a backup, from the run's result.
#include "engine/run_result.h"

namespace bv {

// In this order: one error per folder that could not be archived, per key that does not exist,
// the destination or privilege or tool failures, the list of files left out (with where the
// log is), a full disk or an index that could not be written, then "Sauvegarde terminé en %s"
// when the set was written (with how many old sets the retention rules removed and the space
// freed, when they ran). A missing folder line is passed over silently; a cancelled run
// says nothing.
void ShowBackupResult(const RunResult& result);

}  // namespace bv
