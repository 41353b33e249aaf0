// Reading a set's index file for a check or a restore: what makes it a set, and which entry
// identifiers name a file of its folder.
#include "base/set_index.h"

#include <gtest/gtest.h>

#include "base/tests/test_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Verdict = bv::SetIndex::Verdict;

// An index is sound only with at least one entry under [Dirs] or [Keys]; zero bytes and a lone
// [General] are both Empty, while no file at all is Missing. A single bad name spoils the whole
// index, even after a good one, as ../S-11 does behind S-10. A slash, a backslash, a colon or a
// bare ".." is refused because the identifier would not name a plain file of the set's folder;
// dots and blanks inside a name are fine.
TEST(SetIndex, OnlyAnIndexWithEntriesNamingFilesOfItsFolderIsASet) {
    const struct {
        const char* name;
        std::string bytes;  // "-": no file at all
        Verdict verdict;
        const char* badEntry;
    } cases[] = {
        {"a folder and a key", "[Dirs]\r\nS-10=C:\\Un\\\r\n\r\n[Keys]\r\nS-10=HKCU\\Software\\Bv\r\n\r\n[General]\r\nName=S\r\nDate=d\r\n",
         Verdict::Sound, ""},
        {"keys only", "[Keys]\r\nS-10=HKCU\\Software\\Bv\r\n", Verdict::Sound, ""},
        {"a name with dots and blanks", "[Dirs]\r\nMes.docs v1.2-1700000000 0=C:\\Un\\\r\n", Verdict::Sound, ""},
        {"no file", "-", Verdict::Missing, ""},
        {"0 bytes", "", Verdict::Empty, ""},
        {"General only", "[General]\r\nName=S\r\nDate=d\r\n", Verdict::Empty, ""},
        {"empty sections", "[Dirs]\r\n\r\n[Keys]\r\n\r\n[General]\r\nName=S\r\nDate=d\r\n", Verdict::Empty, ""},
        {"not an INI file", "\x89PNG\r\n\x1a\n\0\0binary", Verdict::Empty, ""},
        {"a parent folder", "[Dirs]\r\n..\\other\\S-10=C:\\Un\\\r\n", Verdict::BadEntry, "..\\other\\S-10"},
        {"a climb with slashes", "[Dirs]\r\nS-10=C:\\Un\\\r\n../S-11=C:\\Deux\\\r\n", Verdict::BadEntry, "../S-11"},
        {"two dots alone", "[Keys]\r\n..=HKCU\\Software\\Bv\r\n", Verdict::BadEntry, ".."},
        {"a sub-folder", "[Dirs]\r\nsub\\S-10=C:\\Un\\\r\n", Verdict::BadEntry, "sub\\S-10"},
        {"an absolute path", "[Dirs]\r\n\\\\server\\share\\S-10=C:\\Un\\\r\n", Verdict::BadEntry, "\\\\server\\share\\S-10"},
        {"a drive", "[Keys]\r\nC:S-10=HKCU\\Software\\Bv\r\n", Verdict::BadEntry, "C:S-10"},
        {"a stream", "[Dirs]\r\nS-10:hidden=C:\\Un\\\r\n", Verdict::BadEntry, "S-10:hidden"},
    };
    bv::test::TestFolder folder;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file name for each row, so the "no file" row cannot find one written before it.
        const std::string path = folder / ("S" + std::to_string(n++) + ".ini");
        if (c.bytes != "-") bv::test::WriteBytes(path, c.bytes);
        bv::SetIndex index = bv::ReadSetIndex(path, bv::Windows1252Codec());
        EXPECT_EQ(index.verdict, c.verdict);
        EXPECT_EQ(index.badEntry, c.badEntry);
    }
}

// [Keys] stands before [Dirs] and S-11 before S-10 here, so sorted output would fail. S-10 appears
// in both sections, and each section keeps its own.
TEST(SetIndex, EntriesComeInFileOrder) {
    bv::test::TestFolder folder;
    bv::test::WriteBytes(folder / "S.ini", "[Keys]\r\nS-11=HKCU\\B\r\nS-10=HKCU\\A\r\n\r\n[Dirs]\r\nS-12=C:\\Z\\\r\nS-10=C:\\Y\\\r\n");
    bv::SetIndex index = bv::ReadSetIndex(folder / "S.ini", bv::Windows1252Codec());
    ASSERT_EQ(index.verdict, Verdict::Sound);
    ASSERT_EQ(index.dirs.size(), 2u);
    EXPECT_EQ(index.dirs[0].key, "S-12");
    EXPECT_EQ(index.dirs[1].value, "C:\\Y\\");
    ASSERT_EQ(index.keys.size(), 2u);
    EXPECT_EQ(index.keys[0].value, "HKCU\\B");
}

#ifdef _WIN32
// A file that another program holds open without sharing cannot be read.
TEST(SetIndex, AnIndexHeldByAnotherProgramIsUnreadable) {
    bv::test::TestFolder folder;
    const std::string path = folder / "S.ini";
    bv::test::WriteBytes(path, "[Dirs]\r\nS-10=C:\\Un\\\r\n");
    // The 0 in third place is the share mode: no other open for reading succeeds until the handle
    // is closed, not even one from this same process.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // A held file has a verdict apart from Missing and Empty, so a passing lock is not taken for a
    // lost index.
    EXPECT_EQ(bv::ReadSetIndex(path).verdict, Verdict::Unreadable);
    CloseHandle(held);
    // The same path is sound once released, which shows that the lock alone caused the first
    // verdict.
    EXPECT_EQ(bv::ReadSetIndex(path).verdict, Verdict::Sound);
}
#endif

}  // namespace
