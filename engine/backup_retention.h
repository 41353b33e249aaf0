#pragma once
// A backup followed by the removal of the old sets of its name by the retention rules. Knows
// no window.
#include "base/retention_rule.h"
#include "engine/create_backup.h"

namespace bv {

// Runs the backup; then, only when the new set was written whole (its index is there) and,
// with the check after backup on, read back sound, and the run was not cancelled, removes the
// sets the rules let go (never the new one) and appends what went, and by which rules, to the
// new set's log. A failed, cancelled or refused backup removes nothing. "Keep all" removes
// nothing and says nothing.
RunResult CreateBackupAndPrune(const BackupRequest& request, const RetentionRules& rules, const RunEvents& events);

}  // namespace bv
