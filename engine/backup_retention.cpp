/*
 * Runs the backup, then prunes by what it returned: the new index path gives both the folder to
 * prune and the set to spare, and the prune's counts join the backup's result.
 */
#include "engine/backup_retention.h"

#include "base/path_text.h"
#include "engine/backup_log.h"
#include "engine/prune_sets.h"
#include "engine/retention_msg.h"
#include "win/string_table.h"

namespace bv {

RunResult CreateBackupAndPrune(const BackupRequest& request, const RetentionRules& rules, const RunEvents& events) {
    RunResult result = CreateBackup(request, events);
    const bool written = result.outcome == RunOutcome::Done || result.outcome == RunOutcome::DoneWithWarnings;
    // A cancel that arrives after the index is written still keeps the old sets.
    if (rules.keepAll || !written || result.indexPath.empty() || events.Cancelled()) return result;

    events.Status(LoadMsg(IDS_STATUS_REMOVING_OLD_SETS));
    PruneRequest prune;
    prune.folder = ExtractFileDir(result.indexPath);
    prune.name = request.name;
    prune.rules = rules;
    prune.justMade = result.indexPath;
    PruneResult pruned = PruneSets(prune);
    result.pruned = true;
    result.setsRemoved = pruned.removed;
    result.bytesFreed = pruned.bytesFreed;
    // A failed append is ignored, and the outcome stays the backup's.
    if (!result.logPath.empty()) (void)AppendToLog(result.logPath, PruneReportLines(pruned, rules));
    return result;
}

}  // namespace bv
