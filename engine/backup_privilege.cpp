#include "engine/backup_privilege.h"
#include "engine/engine_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/unique_handle.h"

#include <string>

namespace bv {

bool SetBackupPrivilege(HANDLE process, bool enable) {
    UniqueHandle token;
    if (!OpenProcessToken(process, TOKEN_ADJUST_PRIVILEGES, token.put())) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_PRIV_OPEN_TOKEN));
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    if (!LookupPrivilegeValueW(nullptr, L"SeBackUpPrivilege", &privileges.Privileges[0].Luid)) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_PRIV_LOOKUP));
        return false;
    }
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) {
        DWORD error = GetLastError();
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_PRIV_ADJUST), {std::to_string(error)}));
        return false;
    }
    if (GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_PRIV_NOT_ASSIGNED));
        return false;
    }
    return true;
}

}  // namespace bv
