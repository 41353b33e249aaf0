#pragma once
// The backup privilege of a process token, enabled around the registry exports so the
// registry tool, started as a child, may read keys it could not read otherwise.
#include <windows.h>

#include <string>

namespace bv {

// Enables or disables "SeBackupPrivilege" in the process's token. On failure returns false
// and, when `failure` is given, puts there the message that says why (from the string
// table); also false when the token does not hold the privilege. Shows nothing.
bool SetBackupPrivilege(HANDLE process, bool enable, std::string* failure = nullptr);

}  // namespace bv
