// The download held from its digest check until it is in place: nobody else can change it in
// between, the digest is read through the held handle, and the move replaces the target in one
// step (by rename on one volume, by a copy beside the target otherwise) and asks for the
// target folder's access list.
#include "updater/held_download.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/test_folder.h"
#include "win/text.h"

namespace bv::updater {
namespace {

using test::Exists;
using test::ListFolder;
using test::MakeFolder;
using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

constexpr char kRelease[] = "the new release";

// Another program trying to change the held file: every way fails while it is held.
struct Tamper {
    const char* what;
    bool (*attempt)(const std::wstring& path);
};
// The order matters: tests use entry 0 (open for writing) and entry 1 (rename away) by index.
const Tamper kTampering[] = {
    {"open for writing", [](const std::wstring& p) {
         // This open shares everything, so a refusal comes from the sharing mode of whoever holds
         // the file and not from this call's own demands.
         HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
         if (h == INVALID_HANDLE_VALUE) return false;
         CloseHandle(h);
         return true;
     }},
    {"rename away", [](const std::wstring& p) { return MoveFileExW(p.c_str(), (p + L".away").c_str(), 0) != FALSE; }},
    {"replace by another file", [](const std::wstring& p) {
         // The replacement has to exist first. Without it the move would fail for want of a source
         // and say nothing about the hold.
         HANDLE h = CreateFileW((p + L".other").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
         return MoveFileExW((p + L".other").c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
     }},
    {"delete", [](const std::wstring& p) { return DeleteFileW(p.c_str()) != FALSE; }},
    {"truncate", [](const std::wstring& p) {
         // TRUNCATE_EXISTING empties the file in the open itself, so success here would already
         // have destroyed the content.
         HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, TRUNCATE_EXISTING, 0, nullptr);
         if (h == INVALID_HANDLE_VALUE) return false;
         CloseHandle(h);
         return true;
     }},
};

// One recorded request to set a file's security. The defaults differ from what the rename test
// expects, so a value that is not filled in makes that test fail.
struct SecurityCall {
    std::wstring name;
    SE_OBJECT_TYPE type{};
    SECURITY_INFORMATION what = 0;
    bool ownerOrGroup = true;
    // -1 stands for no list passed, 0 for an empty list. Windows treats them as opposites: a null
    // DACL lets everyone in, an empty one grants nothing by itself.
    int dacAces = -1;
    bool sacl = true;
};
// Global because RecordSecurity is a plain function and can carry no state; SetUp clears it so
// that no test sees another's calls.
std::vector<SecurityCall> g_security;

// Has the signature of SetNamedSecurityInfoW, so it can be passed to InstallHeldFile in its place.
// It notes the arguments and reports success without touching the file's real access list.
DWORD WINAPI RecordSecurity(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group,
                            PACL dacl, PACL sacl) {
    g_security.push_back({name, type, what, owner || group, dacl ? int(dacl->AceCount) : -1, sacl != nullptr});
    return ERROR_SUCCESS;
}

// Gives each test a fresh download and an old program in two sibling folders. Both lie under one
// scratch folder, so a rename from one to the other stays on the same volume.
class HeldDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_security.clear();
        MakeFolder(scratch / "download");
        MakeFolder(scratch / "program");
        download = scratch / "download\\Brimvault_updater_tmp.exe";
        target = scratch / "program\\Brimvault.exe";
        WriteBytes(download, kRelease);
        WriteBytes(target, "old program");
    }
    TestFolder scratch;
    std::string download;
    std::string target;
};

TEST_F(HeldDownloadTest, NobodyElseCanChangeTheHeldFile) {
    UniqueFile held = HoldDownload(download);
    ASSERT_TRUE(held);
    for (const Tamper& tamper : kTampering) EXPECT_FALSE(tamper.attempt(Widen(download))) << tamper.what;
    held.reset();
    // The content shows that none of the attempts, truncation included, got through in part.
    EXPECT_EQ(ReadBytes(download), kRelease);
    // Once it is let go, the same attempts work again: the refusals above came from the hold.
    EXPECT_TRUE(kTampering[0].attempt(Widen(download)));
    // This has to come last, since it moves the download to another name.
    EXPECT_TRUE(kTampering[1].attempt(Widen(download)));
}

TEST_F(HeldDownloadTest, DigestIsReadThroughTheHeldHandle) {
    struct Case {
        std::string bytes;
        const char* digest;
    };
    // The 3 MiB case (3145728 bytes) names no digest: it is checked only for its length and for
    // giving the same text twice.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {std::string(3 << 20, 'a'), nullptr},  // several read chunks
    };
    for (const Case& c : cases) {
        WriteBytes(download, c.bytes);
        // The handle closes at the end of each pass, which lets the next WriteBytes open the file
        // for writing again.
        UniqueFile held = HoldDownload(download);
        ASSERT_TRUE(held);
        std::string first = HeldFileDigestText(held.get());
        if (c.digest) {
            EXPECT_EQ(first, c.digest);
        }
        EXPECT_EQ(first.size(), 32u);
        // The first read leaves the file position at the end. Unless the function goes back to the
        // start, the second call would return the digest of no bytes.
        EXPECT_EQ(HeldFileDigestText(held.get()), first) << "read again from the start";
    }
    // An invalid handle gives the digest of zero bytes, the same text as for the empty file in the
    // table.
    EXPECT_EQ(HeldFileDigestText(INVALID_HANDLE_VALUE), "D41D8CD98F00B204E9800998ECF8427E");
    // A file that can't be opened gives an empty UniqueFile, which tests as false.
    EXPECT_FALSE(HoldDownload(scratch / "missing.exe"));
}

TEST_F(HeldDownloadTest, SameVolumeRenameReplacesTheTargetAndTakesItsFoldersSecurity) {
    UniqueFile held = HoldDownload(download);
    ASSERT_TRUE(held);
    // The install works on the open handle, so there is no moment between check and move at which
    // the file is let go.
    ASSERT_TRUE(InstallHeldFile(held.get(), target, RecordSecurity));
    // Until the handle goes, the installed file is still held against writing.
    EXPECT_FALSE(kTampering[0].attempt(Widen(target)));
    held.reset();
    EXPECT_EQ(ReadBytes(target), kRelease);
    EXPECT_FALSE(Exists(download));
    EXPECT_EQ(ListFolder(scratch / "program"), "Brimvault.exe");

    ASSERT_EQ(g_security.size(), 1u);
    const SecurityCall& call = g_security[0];
    // The call must name the file at its new place, so it can only follow the rename.
    EXPECT_EQ(Narrow(call.name), target);
    EXPECT_EQ(call.type, SE_FILE_OBJECT);
    // A file renamed within a volume keeps the access list it had. The unprotected flag lets the
    // entries of the new folder flow in, and the empty list adds none beside them.
    EXPECT_EQ(call.what, DWORD(DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION));
    EXPECT_EQ(call.dacAces, 0) << "no entries of its own: only what the folder passes on";
    EXPECT_FALSE(call.ownerOrGroup);
    EXPECT_FALSE(call.sacl);
}

TEST_F(HeldDownloadTest, CopyBesideTheTargetReplacesItAndDeletesTheDownload) {
    UniqueFile held = HoldDownload(download);
    ASSERT_TRUE(held);
    // This way takes no security function: a file newly created in a folder inherits that folder's
    // entries.
    ASSERT_TRUE(InstallHeldFileByCopy(held.get(), target));
    held.reset();
    EXPECT_EQ(ReadBytes(target), kRelease);
    EXPECT_FALSE(Exists(download));
    EXPECT_EQ(ListFolder(scratch / "program"), "Brimvault.exe") << "no temporary copy left";
}

TEST_F(HeldDownloadTest, TargetInUseIsNotReplacedAndTheDownloadStays) {
    using Install = bool (*)(HANDLE, const std::string&);
    // Captureless lambdas bring both ways to one signature, so the same steps can run for each.
    const std::pair<const char*, Install> ways[] = {
        {"rename", [](HANDLE h, const std::string& t) { return InstallHeldFile(h, t, RecordSecurity); }},
        {"copy", [](HANDLE h, const std::string& t) { return InstallHeldFileByCopy(h, t); }},
    };
    for (const auto& [what, install] : ways) {
        SCOPED_TRACE(what);
        // The running main program: its file is open without delete sharing.
        UniqueFile running(CreateFileW(Widen(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                       nullptr));
        ASSERT_TRUE(running);
        UniqueFile held = HoldDownload(download);
        ASSERT_TRUE(held);
        // The handle opened above does not share deletion, so Windows refuses to replace the
        // target.
        EXPECT_FALSE(install(held.get(), target));
        held.reset();
        running.reset();
        // Both files must be intact for the next pass as well: SetUp runs once per test, so the
        // copy way starts with what the rename way left.
        EXPECT_EQ(ReadBytes(target), "old program");
        EXPECT_EQ(ReadBytes(download), kRelease);
        EXPECT_EQ(ListFolder(scratch / "program"), "Brimvault.exe");
    }
    // Security is asked for only after a move that worked, so the refused rename records nothing.
    EXPECT_TRUE(g_security.empty());
}

}  // namespace
}  // namespace bv::updater
