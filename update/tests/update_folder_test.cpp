// The update's own folder: the security descriptor it is made with (read back as SDDL text,
// since Wine neither keeps nor enforces access lists), that every folder is created with it,
// that no existing name is reused, that a root found already there is used only when it is a
// real folder of Administrators or SYSTEM, and the removal of leftover folders. Wine keeps no
// owners either (every file reads back as the user's): the owner the check reads is handed in
// by a stand-in, as a file system that keeps it would give it; the attributes are read for real.
#include "update/update_folder_win.h"

#include <gtest/gtest.h>
#include <sddl.h>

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

// The owner a stand-in file system keeps for every existing folder (SDDL), and how often the
// check asked for it.
const wchar_t* g_keptOwner = L"O:BA";
int g_ownerReads = 0;

DWORD KeptOwner(HANDLE, PSECURITY_DESCRIPTOR* descriptor) {
    ++g_ownerReads;
    *descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(g_keptOwner, SDDL_REVISION_1, descriptor, nullptr))
        return GetLastError();
    return ERROR_SUCCESS;
}

class UpdateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_failSubFolderWith = 0;
        g_keptOwner = L"O:BA";
        g_ownerReads = 0;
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
    // A root of the Administrators, as an earlier update made it.
    std::string root = scratch / "Brimvault\\";
    MakeFolder(root);
    std::string first = MakeFreshUpdateFolder(root, RecordingCreateFolder, KeptOwner);
    std::string second = MakeFreshUpdateFolder(root, RecordingCreateFolder, KeptOwner);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    // The root is asked for again each time (and found), then a new folder is made.
    ASSERT_EQ(g_calls.size(), 4u);
    for (const CreateCall& call : g_calls) EXPECT_EQ(call.sddl, kExpectedSddl);
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(g_ownerReads, 2);
}

TEST(UpdateRootTrustTest, OnlyARealFolderOwnedByAdministratorsOrSystem) {
    constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
    struct Case {
        const char* what;
        const wchar_t* sddl;
        DWORD attributes;
        bool trusted;
    };
    const Case cases[] = {
        {"Administrators", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", kFolder, true},
        {"SYSTEM", L"O:SY", kFolder, true},
        {"Administrators, other attributes too", L"O:BA", kFolder | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, true},
        {"Users", L"O:BU", kFolder, false},
        {"a standard user", L"O:S-1-5-21-1004336348-1177238915-682003330-1001", kFolder, false},
        {"Everyone", L"O:WD", kFolder, false},
        {"the user who made it (its creator)", L"O:CO", kFolder, false},
        {"no owner", L"D:P(A;OICI;FA;;;BA)", kFolder, false},
        {"a link or junction of Administrators", L"O:BA", kFolder | FILE_ATTRIBUTE_REPARSE_POINT, false},
        {"a link of SYSTEM", L"O:SY", kFolder | FILE_ATTRIBUTE_REPARSE_POINT, false},
        {"a file", L"O:BA", FILE_ATTRIBUTE_NORMAL, false},
        {"attributes unknown", L"O:BA", INVALID_FILE_ATTRIBUTES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(IsTrustedUpdateRoot(c.attributes, descriptor), c.trusted);
        LocalFree(descriptor);
    }
    EXPECT_FALSE(IsTrustedUpdateRoot(FILE_ATTRIBUTE_DIRECTORY, nullptr));
}

TEST_F(UpdateFolderTest, ARootMadeFirstBySomeoneElseIsRefused) {
    // A standard user may create the folder in the program data folder before the first update.
    const wchar_t* owners[] = {L"O:BU", L"O:S-1-5-21-1004336348-1177238915-682003330-1001", L"O:WD"};
    int n = 0;
    for (const wchar_t* owner : owners) {
        SCOPED_TRACE(Narrow(owner));
        g_calls.clear();
        g_keptOwner = owner;
        std::string root = scratch / ("planted" + std::to_string(++n) + "\\");
        MakeFolder(root);
        WriteBytes(root + "planted.txt", "x");
        EXPECT_EQ(MakeFreshUpdateFolder(root, RecordingCreateFolder, KeptOwner), "");
        EXPECT_EQ(g_calls.size(), 1u) << "nothing is made below it";
        EXPECT_EQ(ListFolder(root), "planted.txt");
    }
}

TEST_F(UpdateFolderTest, TheSystemsOwnerOfAFolderIsRead) {
    // What the check reads when no stand-in is given. Under Wine every folder reads back as the
    // user's (not kept), so a root made before is refused here; Windows gives the real owner.
    std::string root = scratch / "made-before\\";
    MakeFolder(root);
    UniqueFile folder(CreateFileW(Widen(root).c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(folder);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(ReadFolderOwner(folder.get(), &descriptor), DWORD(ERROR_SUCCESS));
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    EXPECT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    EXPECT_TRUE(owner && IsValidSid(owner));
    const bool trusted = IsTrustedUpdateRoot(FILE_ATTRIBUTE_DIRECTORY, descriptor);
    LocalFree(descriptor);
    EXPECT_EQ(MakeFreshUpdateFolder(root) != "", trusted);
}

TEST_F(UpdateFolderTest, ARootThatIsALinkIsRefused) {
    // A link where the root should be, to a folder of the user's choosing; its owner reads as
    // the Administrators, so only the link itself can make it refused.
    std::string target = scratch / "elsewhere\\";
    MakeFolder(target);
    std::string link = scratch / "linked-root";
    if (!CreateSymbolicLinkW(Widen(link).c_str(), Widen(target).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "no symbolic link to a folder can be made here (error " << GetLastError() << ")";
    // Wine 8 answers success and makes nothing (and follows Unix links as plain folders): there
    // the refusal is shown by IsTrustedUpdateRoot on the attributes of a reparse point only.
    DWORD attributes = GetFileAttributesW(Widen(link).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no link shows as a reparse point here";
    EXPECT_EQ(MakeFreshUpdateFolder(link + "\\", RecordingCreateFolder, KeptOwner), "");
    EXPECT_EQ(ListFolder(target), "");
    RemoveDirectoryW(Widen(link).c_str());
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
    std::string done = MakeFreshUpdateFolder(root, RecordingCreateFolder, KeptOwner);
    std::string running = MakeFreshUpdateFolder(root, RecordingCreateFolder, KeptOwner);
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
