#pragma once
// The backup privilege of a process token, enabled around the registry exports so the
// registry tool, started as a child, may read keys it could not read otherwise.
#include <windows.h>

namespace bv {

// Enables or disables "SeBackupPrivilege" in the process's token. On failure says why in a
// message box ("Erreur") and returns false; also false when the token does not hold it.
bool SetBackupPrivilege(HANDLE process, bool enable);

}  // namespace bv
