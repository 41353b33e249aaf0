// The update's own folder: the security descriptor it is made with (read back as SDDL text,
// since Wine neither keeps nor enforces access lists), that every folder is created with it,
// that no existing name is reused, and the removal of leftover folders.
#include "update/update_folder_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/test_folder.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {
namespace {

using test::Exists;
using test::ListFolder;
using test::MakeFolder;
using test::TestFolder;
using test::WriteBytes;

// Administrators own it; Administrators and SYSTEM have full control, inherited by files (OI)
// and folders (CI) below; the list is protected (P) from the parent's entries. Nobody else.
constexpr char kExpectedSddl[] = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

struct CreateCall {
    std::wstring path;
    std::string sddl;
    bool hasAttributes = false;
    bool inheritHandle = true;
};
std::vector<CreateCall> g_calls;
DWORD g_failSubFolderWith = 0;

BOOL WINAPI RecordingCreateFolder(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes) {
    CreateCall call{path, {}, attributes != nullptr, attributes ? attributes->bInheritHandle != FALSE : true};
    if (attributes) call.sddl = SecurityDescriptorText(attributes->lpSecurityDescriptor);
    g_calls.push_back(call);
    if (g_failSubFolderWith && g_calls.size() > 1) {
        SetLastError(g_failSubFolderWith);
        return FALSE;
    }
    return CreateDirectoryW(path, attributes);
}

class UpdateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_failSubFolderWith = 0;
    }
    TestFolder scratch;
};

TEST(FolderSecurityTest, AdministratorsAndSystemOnlyProtectedFromInheritance) {
    FolderSecurity security = FolderSecurity::AdministratorsAndSystemOnly();
    ASSERT_TRUE(security);
    EXPECT_EQ(SecurityDescriptorText(security.get()), kExpectedSddl);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(security.get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    EXPECT_TRUE(control & SE_DACL_PRESENT);
    EXPECT_TRUE(control & SE_SELF_RELATIVE);
}

TEST(FolderSecurityTest, RootIsTheProgramsFolderInProgramData) {
    std::string root = UpdateFoldersRoot();
    EXPECT_EQ(root, "C:\\ProgramData\\Brimvault\\");
}

TEST_F(UpdateFolderTest, RootAndUpdateFolderAreBothCreatedWithTheDescriptor) {
    std::string root = scratch / "Brimvault\\";
    std::string folder = MakeFreshUpdateFolder(root, RecordingCreateFolder);
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(Narrow(g_calls[0].path), scratch / "Brimvault");
    EXPECT_EQ(Narrow(g_calls[1].path) + "\\", folder);
    for (const CreateCall& call : g_calls) {
        EXPECT_TRUE(call.hasAttributes) << Narrow(call.path);
        EXPECT_EQ(call.sddl, kExpectedSddl) << Narrow(call.path);
        EXPECT_FALSE(call.inheritHandle) << Narrow(call.path);
    }
    EXPECT_EQ(folder.rfind(root + "update-", 0), 0u) << folder;
    EXPECT_EQ(folder.size(), root.size() + 7 + 32 + 1) << folder;
    EXPECT_TRUE(Exists(folder));
    EXPECT_EQ(ListFolder(folder), "");
}

TEST_F(UpdateFolderTest, EveryUpdateGetsANewFolderBelowAnExistingRoot) {
    std::string root = scratch / "Brimvault\\";
    MakeFolder(root);
    std::string first = MakeFreshUpdateFolder(root, RecordingCreateFolder);
    std::string second = MakeFreshUpdateFolder(root, RecordingCreateFolder);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    // The root is asked for again each time (and found), then a new folder is made.
    ASSERT_EQ(g_calls.size(), 4u);
    for (const CreateCall& call : g_calls) EXPECT_EQ(call.sddl, kExpectedSddl);
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
}

TEST_F(UpdateFolderTest, NothingIsMadeWhereAStepFails) {
    struct Case {
        const char* what;
        bool rootIsAFile;
        DWORD subFolderError;
    };
    const Case cases[] = {
        {"a file where the root should be", true, 0},
        {"the update folder cannot be created", false, ERROR_ACCESS_DENIED},
        {"every fresh name exists already", false, ERROR_ALREADY_EXISTS},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        g_failSubFolderWith = c.subFolderError;
        std::string root = scratch / ("root" + std::to_string(++n) + "\\");
        if (c.rootIsAFile) WriteBytes(root.substr(0, root.size() - 1), "x");
        EXPECT_EQ(MakeFreshUpdateFolder(root, RecordingCreateFolder), "");
        if (!c.rootIsAFile) {
            EXPECT_EQ(ListFolder(root), "");
        }
    }
    g_failSubFolderWith = 0;
    EXPECT_EQ(MakeFreshUpdateFolder(scratch / "no-separator", RecordingCreateFolder), "");
}

TEST_F(UpdateFolderTest, LeftoverFoldersAreRemovedExceptOneWhoseUpdaterRuns) {
    std::string root = scratch / "Brimvault\\";
    std::string done = MakeFreshUpdateFolder(root, RecordingCreateFolder);
    std::string running = MakeFreshUpdateFolder(root, RecordingCreateFolder);
    ASSERT_FALSE(done.empty());
    ASSERT_FALSE(running.empty());
    for (const std::string& folder : {done, running}) {
        for (const char* name : {"Brimvault_updater.exe", "Brimvault_updater.ini", "Brimvault_updater.diz",
                                 "Brimvault_updater_tmp.exe", "skin3.skn"})
            WriteBytes(folder + name, "x");
    }
    SetFileAttributesW(Widen(done + "skin3.skn").c_str(), FILE_ATTRIBUTE_READONLY);
    MakeFolder(root + "other");
    WriteBytes(root + "other\\Brimvault_updater.exe", "x");

    // A running program's file cannot be deleted: held here without delete sharing.
    UniqueFile inUse(CreateFileW(Widen(running + "Brimvault_updater.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(inUse);
    EXPECT_EQ(RemoveLeftoverUpdateFolders(root), 1);
    EXPECT_FALSE(Exists(done));
    EXPECT_TRUE(Exists(running + "Brimvault_updater.ini")) << "a running updater keeps its files";
    EXPECT_TRUE(Exists(running + "Brimvault_updater_tmp.exe"));
    EXPECT_TRUE(Exists(root + "other\\Brimvault_updater.exe")) << "only update folders are touched";

    inUse.reset();
    EXPECT_EQ(RemoveLeftoverUpdateFolders(root), 0);
    EXPECT_FALSE(Exists(running));
    EXPECT_EQ(ListFolder(root), "other");
}

}  // namespace
}  // namespace bv
