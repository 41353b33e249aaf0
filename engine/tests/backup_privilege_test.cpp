/*
 * Checks that SetBackupPrivilege really changes the process token, by reading the token back
 * through a separate query, and that failures come back as text without a message box. The
 * BoxAnswerer in the first two tests records any box that appears.
 */
#include "engine/backup_privilege.h"
#include "engine/engine_msg.h"
#include "engine/tests/box_answerer.h"
#include "win/string_table.h"
#include "win/unique_handle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whether the process token holds the backup privilege in the enabled state.
bool BackupPrivilegeEnabled() {
    bv::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    LUID backup{};
    LookupPrivilegeValueW(nullptr, SE_BACKUP_NAME, &backup);
    DWORD size = 0;
    // Asked twice: this first call has no buffer and is expected to fail, but it reports the size
    // the variable-length privilege list needs.
    GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size)) return false;
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID& id = privileges->Privileges[i].Luid;
        // A privilege can be in the token yet disabled, so finding its identifier is not enough:
        // the enabled bit decides. One that is absent from the token ends in false as well.
        if (id.LowPart == backup.LowPart && id.HighPart == backup.HighPart)
            return (privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    return false;
}

TEST(SetBackupPrivilege, EnablesAndDisablesThePrivilege) {
    bv::test::BoxAnswerer answerer;
    ASSERT_TRUE(bv::SetBackupPrivilege(GetCurrentProcess(), true));
    EXPECT_TRUE(BackupPrivilegeEnabled());
    ASSERT_TRUE(bv::SetBackupPrivilege(GetCurrentProcess(), false));
    EXPECT_FALSE(BackupPrivilegeEnabled());
    // Enabling a second time shows that switching off left the privilege in the token; a removed
    // one could not come back.
    ASSERT_TRUE(bv::SetBackupPrivilege(GetCurrentProcess(), true));
    EXPECT_TRUE(BackupPrivilegeEnabled());
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(SetBackupPrivilege, SaysWhyTheTokenCannotBeOpenedWithoutABox) {
    // An event is no process: its token cannot be opened.
    bv::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    bv::test::BoxAnswerer answerer;
    std::string failure;
    EXPECT_FALSE(bv::SetBackupPrivilege(event.get(), true, &failure));
    EXPECT_EQ(failure, "Impossible d'ouvrir les droits.");
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(SetBackupPrivilege, MessagesComeFromTheStringTable) {
    EXPECT_EQ(bv::LoadMsg(IDS_PRIV_LOOKUP), "Impossible de trouver la valeur du privilège SE_BACKUP_NAME.");
    // The quotes around 1300 belong to the stored text, since the argument is passed without them.
    EXPECT_EQ(bv::FormatMsg(bv::LoadMsg(IDS_PRIV_ADJUST), {"1300"}),
              "Impossible de modifier le privilège, erreur \"1300\"");
    EXPECT_EQ(bv::LoadMsg(IDS_PRIV_NOT_ASSIGNED),
              "Impossible d'obtenir le privilège SE_BACKUP_NAME\r\nVérifier les règles de sécurité locale.");
}

}  // namespace
