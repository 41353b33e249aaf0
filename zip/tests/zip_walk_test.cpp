// The tree walk and the files it leaves out: links are not followed, unreadable files are
// reported and the archive is made without them.
#include "test_tree.h"
#include "tree_walk.h"
#include "zip_directory.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bv::zip {
namespace {

using namespace test;

// Returns the names sorted, so tests can compare them with a fixed list without depending on the
// order in which a file system lists a folder.
std::vector<std::string> EntryNames(const std::string& archive) {
    Directory d;
    std::string error;
    File f = OpenForReading(archive);
    EXPECT_TRUE(ReadDirectory(f, d, error)) << error;
    std::vector<std::string> names;
    for (const auto& e : d.entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ForEachFile, ReportsFilesAndFoldersAfterTheirContent) {
    ScratchFolder scratch;
    WriteFile(scratch.path("root/a.txt"), "12345");
    WriteFile(scratch.path("root/sub/b.txt"), "");
    fs::create_directories(scratch.path("root/sub/empty"));
    std::vector<std::string> seen;
    // The visitor returns true to go on. Files are noted with their size and folders without one,
    // so a single string comparison covers kind, path and size.
    ASSERT_TRUE(ForEachFile(scratch.utf8("root"), [&](const WalkItem& item) {
        if (item.kind == WalkKind::File) seen.push_back("F " + item.relative + " " + std::to_string(item.size));
        if (item.kind == WalkKind::FolderEnd) seen.push_back("D " + item.relative);
        return true;
    }));
    // Gives the position of a string, or seen.size() when it is absent. With four items an absent
    // one gets 4, which is why the check of a.txt below compares with 4.
    auto pos = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
    // Two files and two folders. The root folder itself is not reported, and paths are relative to
    // it.
    ASSERT_EQ(seen.size(), 4u);
    // A folder comes after everything inside it, whether file or subfolder. The order among
    // siblings is left open, so a.txt is only required to be present.
    EXPECT_LT(pos("F sub/b.txt 0"), pos("D sub"));
    EXPECT_LT(pos("D sub/empty"), pos("D sub"));
    EXPECT_LT(pos("F a.txt 5"), 4);
    // A root that does not exist gives false, the same answer as a walk stopped by its visitor.
    EXPECT_FALSE(ForEachFile(scratch.utf8("absent"), [](const WalkItem&) { return true; }));
}

// A file's times as the listing gives them, without opening it.
WalkItem ListedFile(const std::string& folder, const std::string& relative) {
    // If no file matches, this item is returned as it was made. The walk goes through the whole
    // folder, as the visitor always returns true.
    WalkItem found;
    ForEachFile(folder, [&](const WalkItem& item) {
        if (item.kind == WalkKind::File && item.relative == relative) found = item;
        return true;
    });
    return found;
}

TEST(ForEachFile, GivesTheWriteAndChangeTimesOfEachFile) {
    ScratchFolder scratch;
    WriteFile(scratch.path("root/a.txt"), "12345");
    // Put the write time at a known moment: 2023-11-14 22:13:20 UTC.
    const std::int64_t known = (1700000000LL + 11644473600LL) * 10000000LL;
#ifdef _WIN32
    {
        // FILE_WRITE_ATTRIBUTES is the access that SetFileTime needs. Share mode 0 keeps others
        // out while the handle is open, so it is closed before the folder is listed.
        HANDLE h = CreateFileW(scratch.path("root/a.txt").wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // FILETIME holds the low 32 bits first and the high 32 bits second.
        FILETIME ft{static_cast<DWORD>(known), static_cast<DWORD>(known >> 32)};
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
        CloseHandle(h);
    }
#else
    // The first element is the access time and the second the write time. The call cannot set the
    // change time: the system puts that at the present moment, and the last check of this test
    // relies on it.
    timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, scratch.utf8("root/a.txt").c_str(), times, 0), 0);
#endif
    const WalkItem before = ListedFile(scratch.utf8("root"), "a.txt");
    // The same moment is given twice in different units: writeTime in 100 ns steps from 1601,
    // modified in seconds from 1970.
    EXPECT_EQ(before.writeTime, known);
    EXPECT_EQ(before.modified, 1700000000);
    EXPECT_GT(before.changeTime, known) << "the change time is the moment of the last change, not the write time";
}

TEST(ForEachFile, FolderFilterKeepsTheWalkOutOfAFolder) {
    ScratchFolder scratch;
    WriteFile(scratch.path("root/keep/a.txt"), "x");
    WriteFile(scratch.path("root/skip/b.txt"), "x");
    WriteFile(scratch.path("root/skip/deep/c.txt"), "x");
    std::vector<std::string> asked, seen;
    // The first callback is the visitor. The second is asked about each folder before the walk
    // enters it, and false keeps the walk out.
    ASSERT_TRUE(ForEachFile(
        scratch.utf8("root"), [&](const WalkItem& item) { seen.push_back(item.relative); return true; },
        [&](const WalkItem& folder) {
            // The filter gets its folder marked as FolderEnd, although it is asked before the
            // content is walked. Code that shares a handler between both callbacks cannot tell
            // them apart by kind.
            EXPECT_EQ(folder.kind, WalkKind::FolderEnd);
            asked.push_back(folder.relative);
            return folder.relative != "skip";
        }));
    // Both lists are sorted because the order of a folder listing is not fixed.
    std::sort(asked.begin(), asked.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"keep", "skip"}));  // never asked about skip/deep
    // A folder refused by the filter is not reported to the visitor either, so skip is absent
    // along with its content.
    EXPECT_EQ(seen, (std::vector<std::string>{"keep", "keep/a.txt"}));
}

TEST(ForEachFile, VisitorCanStopTheWalk) {
    ScratchFolder scratch;
    for (int i = 0; i < 5; ++i) WriteFile(scratch.path("r/" + std::to_string(i)), "x");
    int visits = 0;
    // The first visit returns true (1 < 2) and the second false (2 < 2). The walk must end there,
    // with three files unvisited, and pass the stop on as its own false.
    EXPECT_FALSE(ForEachFile(scratch.utf8("r"), [&](const WalkItem&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

#ifndef _WIN32
TEST(Links, SymbolicLinksAreNeitherFollowedNorStored) {
    ScratchFolder scratch;
    WriteFile(scratch.path("outside/secret.txt"), "outside the tree");
    WriteFile(scratch.path("src/real.txt"), "inside");
    // One link to a folder and one to a file, both leading out of the tree. If either were
    // followed, the contents of secret.txt would end up in the archive.
    fs::create_directory_symlink(scratch.path("outside"), scratch.path("src/linked-folder"));
    fs::create_symlink(scratch.path("outside/secret.txt"), scratch.path("src/linked-file.txt"));
    int links = 0;
    // The walk reports a link as an item of its own kind, once for each, so a caller can see it
    // without following it.
    ForEachFile(scratch.utf8("src"), [&](const WalkItem& item) {
        if (item.kind == WalkKind::Link) ++links;
        return true;
    });
    EXPECT_EQ(links, 2);
    std::string archive = scratch.utf8("l.zip");
    AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"real.txt"});
    // Links are passed over by rule and do not count as left out. That list is for files that
    // should have been stored but could not be read.
    EXPECT_TRUE(r.leftOut.empty());
}

TEST(Links, ExtractionDoesNotWriteThroughALinkInTheBaseFolder) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/sub/x.txt"), "payload");
    std::string archive = scratch.utf8("a.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 9, "").ok);
    fs::create_directories(scratch.path("dst"));
    fs::create_directories(scratch.path("elsewhere"));
    // The archive holds sub/x.txt, and here sub in the target folder leads elsewhere. Writing the
    // entry by its path alone would create the file outside the target folder.
    fs::create_directory_symlink(scratch.path("elsewhere"), scratch.path("dst/sub"));
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), true);
    EXPECT_EQ(r.extracted, 0);
    // Asserted before the first element is read. The problem must be Refused, which sets this case
    // apart from other kinds of failure.
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].problem, ExtractProblem::Refused);
    // Looks at the real folder behind the link, since the result of the call alone would not show
    // a file written there.
    EXPECT_FALSE(fs::exists(scratch.path("elsewhere/x.txt")));
}

// Root reads every file, so the unreadable file is tried as an unprivileged user.
TEST(LeftOut, UnreadableFileIsLeftOutAndReported) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/ok.txt"), "fine");
    WriteFile(scratch.path("src/sub/locked.txt"), "no access");
    fs::permissions(scratch.path("src/sub/locked.txt"), fs::perms::none);
    // The test may give up root below, and the other user then has to pass through these folders
    // and create the archive in the scratch folder. Only locked.txt stays closed to it.
    for (auto p : {scratch.path(), scratch.path("src"), scratch.path("src/sub")})
        fs::permissions(p, fs::perms::all);
    fs::permissions(scratch.path("src/ok.txt"), fs::perms::owner_all | fs::perms::others_read);
    std::string archive = scratch.utf8("left.zip");
    // The statement runs in a child process, so the rights given up there are not lost to the test
    // program. The group is dropped before the user, because after setuid the process may no
    // longer change its group. The child ends with 3 if it could not drop its rights, 1 if the
    // result was wrong, and 0 if all was as expected.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
            bool good = r.ok && r.filesAdded == 1 && r.leftOut == std::vector<std::string>{"sub/locked.txt"};
            _exit(good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child's variables are gone, but the archive it wrote is on disk, so the parent can check
    // its content.
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"ok.txt"});
}
#else
// Some systems accept CreateSymbolicLinkW and make nothing (Wine 8): ask the folder.
bool LinkIsThere(const fs::path& folder, const std::string& name) {
    bool found = false;
    // Paths are compared relative to the folder, so a plain name matches only a link directly
    // inside it.
    ForEachFile(Utf8Of(folder), [&](const WalkItem& item) {
        if (item.relative == name && item.kind == WalkKind::Link) found = true;
        return true;
    });
    return found;
}

// Makes `link` a junction (mount point) to `target`; false where the system cannot.
bool MakeJunction(const fs::path& link, const fs::path& target) {
    // A junction is an existing empty folder that is given a reparse point, so the folder has to
    // be made first. If a later step fails, it stays behind as an ordinary folder.
    fs::create_directories(link);
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    // FILE_FLAG_OPEN_REPARSE_POINT makes the handle stand for the folder itself and not for a
    // place it may lead to.
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    std::wstring print = fs::absolute(target).wstring();
    // 16 bytes of header, then both names with a closing zero each, at two bytes a character. For
    // the target C:\t the names have 8 and 4 characters, so the buffer takes 16 + 14 * 2 = 44
    // bytes.
    std::vector<unsigned char> buffer(16 + (substitute.size() + print.size() + 2) * 2);
    // Writes a 16-bit value with the low byte first, the order in which Windows reads the header
    // fields.
    auto put16 = [&](std::size_t at, std::size_t v) {
        buffer[at] = static_cast<unsigned char>(v & 0xFF);
        buffer[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    // The length leaves out the first 8 bytes: the tag, this field and a reserved one. The offsets
    // below count from byte 16, where the names begin, and the lengths do not include the closing
    // zeros.
    put16(4, buffer.size() - 8);                  // data length
    put16(8, 0);                                  // substitute name offset
    put16(10, substitute.size() * 2);             // substitute name length
    put16(12, (substitute.size() + 1) * 2);       // print name offset
    put16(14, print.size() * 2);                  // print name length
    std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * 2);
    std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * 2, print.c_str(), (print.size() + 1) * 2);
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, 0,
                              &returned, nullptr);
    CloseHandle(h);
    return ok && (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(Links, JunctionsAndSymbolicLinksAreNotFollowed) {
    ScratchFolder scratch;
    WriteFile(scratch.path("outside/secret.txt"), "outside the tree");
    WriteFile(scratch.path("src/real.txt"), "inside");
    bool made = CreateSymbolicLinkW((scratch.path("src") / "linked").c_str(), scratch.path("outside").c_str(),
                                    SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged create */);
    if (!made || !LinkIsThere(scratch.path("src"), "linked")) GTEST_SKIP() << "this system cannot make a folder link (error " << GetLastError() << ")";
    std::string archive = scratch.utf8("l.zip");
    AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"real.txt"});
}

TEST(Links, JunctionIsNotFollowed) {
    ScratchFolder scratch;
    WriteFile(scratch.path("outside/secret.txt"), "outside the tree");
    WriteFile(scratch.path("src/real.txt"), "inside");
    // A junction carries a different reparse tag from a symbolic link and can be made without
    // special rights, so it is tested on its own.
    if (!MakeJunction(scratch.path("src/junction"), scratch.path("outside")))
        GTEST_SKIP() << "this system cannot make a junction (error " << GetLastError() << ")";
    std::string archive = scratch.utf8("j.zip");
    AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"real.txt"});
}

TEST(Links, ExtractionDoesNotWriteThroughALinkInTheBaseFolder) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/sub/x.txt"), "payload");
    std::string archive = scratch.utf8("a.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 9, "").ok);
    fs::create_directories(scratch.path("dst"));
    fs::create_directories(scratch.path("elsewhere"));
    if (!CreateSymbolicLinkW((scratch.path("dst") / "sub").c_str(), scratch.path("elsewhere").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2) ||
        !LinkIsThere(scratch.path("dst"), "sub"))
        GTEST_SKIP() << "this system cannot make a folder link";
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), true);
    EXPECT_EQ(r.extracted, 0);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].problem, ExtractProblem::Refused);
    EXPECT_FALSE(fs::exists(scratch.path("elsewhere/x.txt")));
}

TEST(LeftOut, LockedFileIsLeftOutAndReported) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/ok.txt"), "fine");
    WriteFile(scratch.path("src/sub/locked.txt"), "in use");
    // Opened without any sharing, the way a program locks its file.
    HANDLE lock = CreateFileW(scratch.path("src/sub/locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::string archive = scratch.utf8("left.zip");
    AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
    // Closed before the first assertion, because a failed assertion leaves the test at once and
    // the open handle would keep the scratch files from being deleted.
    CloseHandle(lock);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.filesAdded, 1);
    // The path is relative to the source folder and uses a forward slash on Windows too.
    EXPECT_EQ(r.leftOut, std::vector<std::string>{"sub/locked.txt"});
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"ok.txt"});
}
#endif

}  // namespace
}  // namespace bv::zip
