/*
 * Switches one privilege on or off in a process's token, passing through opening the token,
 * looking up the privilege's identifier and adjusting it; the first step that fails ends the call
 * with its own message.
 */
#include "engine/backup_privilege.h"
#include "engine/engine_msg.h"
#include "win/string_table.h"
#include "win/unique_handle.h"

namespace bv {

namespace {
// Always returns false, so a failing step can store its message and return in one statement.
bool Fail(std::string* failure, std::string text) {
    if (failure) *failure = std::move(text);
    return false;
}
}  // namespace

bool SetBackupPrivilege(HANDLE process, bool enable, std::string* failure) {
    UniqueHandle token;
    if (!OpenProcessToken(process, TOKEN_ADJUST_PRIVILEGES, token.put())) return Fail(failure, LoadMsg(IDS_PRIV_OPEN_TOKEN));
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    if (!LookupPrivilegeValueW(nullptr, L"SeBackUpPrivilege", &privileges.Privileges[0].Luid))
        return Fail(failure, LoadMsg(IDS_PRIV_LOOKUP));
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) {
        DWORD error = GetLastError();
        return Fail(failure, FormatMsg(LoadMsg(IDS_PRIV_ADJUST), {std::to_string(error)}));
    }
    // AdjustTokenPrivileges also succeeds when the token lacks the privilege; only the last error
    // tells, so no other call may come between.
    if (GetLastError() == ERROR_NOT_ALL_ASSIGNED) return Fail(failure, LoadMsg(IDS_PRIV_NOT_ASSIGNED));
    return true;
}

}  // namespace bv
