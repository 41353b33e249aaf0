// ExtractAll on hostile, damaged and existing content.
#include "test_tree.h"
#include "zip_builder.h"
#include "zip_directory.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bv::zip {
namespace {

using namespace test;

// Runs ExtractAll on archives with escaping names, flipped bytes, cut ends, repeated names and
// files already in the target. Archives come from AddFolder when compressed data or a real tree is
// needed, and from BuildStoredArchive when a test needs exact names and offsets. Most tests then
// compare two things: the counts and lists in ExtractResult, and the tree found on disk. An entry
// that fails is listed in failed while the others are still written, whereas an unreadable archive
// makes the whole result not ok.
bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Returns the problem of the first failed entry with this name. If there is none, it records a
// test failure and returns WriteFailed, a value no test here expects, so the caller's comparison
// fails as well.
ExtractProblem ProblemOf(const ExtractResult& r, const std::string& name) {
    for (const auto& issue : r.failed)
        if (issue.name == name) return issue.problem;
    ADD_FAILURE() << name << " not reported";
    return ExtractProblem::WriteFailed;
}

TEST(Extract, EntriesLeavingTheBaseFolderAreRefusedAndNeverWritten) {
    ScratchFolder scratch;
    // Covers climbing with either slash, absolute paths, drive letters, device names and a colon
    // inside a name. "sub/../../evil2.txt" goes one folder down and two up, so it ends one level
    // above the base although it does not start with "..".
    const std::vector<std::string> hostile = {
        "../evil1.txt", "sub/../../evil2.txt", "/tmp/evil3.txt", "C:/evil4.txt", "C:evil5.txt",
        "..\\evil6.txt", "sub\\..\\..\\evil7.txt", "\\evil8.txt", "CON", "sub/aux.txt", "x.txt:stream"};
    std::vector<RawEntry> entries;
    for (const auto& name : hostile) entries.push_back({name, "bad"});
    entries.push_back({"good/ok.txt", "good"});
    WriteFile(scratch.path("hostile.zip"), BuildStoredArchive(entries));
    // The base lies two levels down, so a name that climbs one or two levels still lands inside
    // the scratch folder, where the tree check below finds it.
    fs::create_directories(scratch.path("base/inner"));

    ExtractResult r = ExtractAll(scratch.utf8("hostile.zip"), scratch.utf8("base/inner"), true);
    // Refused entries do not make the run fail as a whole: ok stays true and each refusal is
    // listed in failed.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.extracted, 1);
    ASSERT_EQ(r.failed.size(), hostile.size());
    for (const auto& name : hostile) EXPECT_EQ(ProblemOf(r, name), ExtractProblem::Refused) << name;
    // Nothing but the good file anywhere in the scratch folder.
    auto tree = ReadTree(scratch.path());
    EXPECT_EQ(tree.size(), 2u);  // hostile.zip and base/inner/good/ok.txt
    EXPECT_EQ(tree["base/inner/good/ok.txt"], "good");
}

TEST(Extract, DamagedEntryIsReportedAndDoesNotReplaceTheFile) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/a.txt"), TextBytes(300000, 1));
    WriteFile(scratch.path("src/b.txt"), TextBytes(300000, 2));
    std::string archive = scratch.utf8("d.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 9, "").ok);

    // Flip one byte in the middle of a.txt's compressed data.
    Directory d;
    std::string error;
    {
        File f = OpenForReading(archive);
        ASSERT_TRUE(ReadDirectory(f, d, error)) << error;
    }
    const DirectoryEntry* a = nullptr;
    for (const auto& e : d.entries)
        if (e.name == "a.txt") a = &e;
    ASSERT_NE(a, nullptr);
    std::string bytes = ReadFile(U8(archive));
    // Skips the 30-byte fixed local header, the 5 bytes of "a.txt" and 9 more bytes, then goes
    // half the compressed size further. That hits the data and leaves the headers intact, so the
    // archive still opens and only this entry is damaged.
    std::size_t at = static_cast<std::size_t>(a->localOffset + 30 + 5 + 9 + a->compressedSize / 2);
    // XOR with a nonzero value changes the byte whatever it held, and the file keeps its length,
    // so all offsets stay valid.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    WriteFile(U8(archive), bytes);

    fs::create_directories(scratch.path("dst"));
    WriteFile(scratch.path("dst/a.txt"), "the user's own file");
    // Overwriting is on, so the user's a.txt survives because of the damage and not because
    // existing files are skipped.
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), true);
    EXPECT_EQ(r.extracted, 1);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].name, "a.txt");
    EXPECT_EQ(r.failed[0].problem, ExtractProblem::Damaged);
    EXPECT_EQ(ReadFile(scratch.path("dst/a.txt")), "the user's own file");
    EXPECT_EQ(ReadFile(scratch.path("dst/b.txt")), TextBytes(300000, 2));
    EXPECT_EQ(ReadTree(scratch.path("dst")).size(), 2u);  // no temporary file left behind
}

TEST(Extract, WrongCrcOfAStoredEntryIsDamage) {
    ScratchFolder scratch;
    std::string bytes = BuildStoredArchive({{"x.txt", "hello"}, {"y.txt", "world"}});
    // Offset 35 is the first data byte, after 30 bytes of header and 5 of name. A stored entry has
    // no compressed stream that could break, so only the CRC reveals the change.
    bytes[30 + 5] = 'j';  // "jello" no longer matches the CRC
    WriteFile(scratch.path("s.zip"), bytes);
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(scratch.utf8("s.zip"), scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, 1);
    EXPECT_EQ(ProblemOf(r, "x.txt"), ExtractProblem::Damaged);
    EXPECT_FALSE(fs::exists(scratch.path("dst/x.txt")));
}

TEST(Extract, OverwriteFlagDecidesAboutExistingFiles) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/one.txt"), "one");
    WriteFile(scratch.path("src/sub/two.txt"), "two");
    std::string archive = scratch.utf8("o.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 6, "").ok);
    fs::create_directories(scratch.path("dst"));
    WriteFile(scratch.path("dst/one.txt"), "changed");

    // one.txt exists and is skipped, while sub/two.txt is new and written, hence one extracted.
    ExtractResult keep = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_TRUE(keep.ok);
    EXPECT_EQ(keep.extracted, 1);
    EXPECT_TRUE(Has(keep.skipped, "one.txt"));
    EXPECT_EQ(ReadFile(scratch.path("dst/one.txt")), "changed");

    // Now both files exist, so nothing is written and both are listed as skipped.
    ExtractResult again = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(again.extracted, 0);
    EXPECT_EQ(again.skipped.size(), 2u);

    // Overwriting counts both files, including sub/two.txt, whose content was already right.
    ExtractResult replace = ExtractAll(archive, scratch.utf8("dst"), true);
    EXPECT_EQ(replace.extracted, 2);
    EXPECT_TRUE(replace.skipped.empty());
    EXPECT_EQ(ReadFile(scratch.path("dst/one.txt")), "one");
}

TEST(Extract, NotAnArchive) {
    ScratchFolder scratch;
    WriteFile(scratch.path("bad.zip"), TextBytes(1000, 3));
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(scratch.utf8("bad.zip"), scratch.utf8("dst"), false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.extracted, 0);
    EXPECT_FALSE(r.error.empty());
    // An archive that does not exist is reported through the result in the same way, with ok false
    // and nothing extracted.
    ExtractResult missing = ExtractAll(scratch.utf8("absent.zip"), scratch.utf8("dst"), false);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.extracted, 0);
}

TEST(Extract, TruncatedArchiveFailsCleanly) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/a.txt"), TextBytes(200000, 4));
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), scratch.utf8("t.zip"), 9, "").ok);
    std::string bytes = ReadFile(scratch.path("t.zip"));
    fs::create_directories(scratch.path("dst"));
    // One byte less cuts into the end record, half the size loses the central directory, and 10
    // bytes are fewer than the 22 an end record needs.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() / 2, std::size_t{10}}) {
        WriteFile(scratch.path("cut.zip"), bytes.substr(0, cut));
        ExtractResult r = ExtractAll(scratch.utf8("cut.zip"), scratch.utf8("dst"), true);
        EXPECT_EQ(r.extracted, 0) << cut;
    }
}

TEST(Extract, FolderEntriesOfOtherToolsAreMadeNotCounted) {
    ScratchFolder scratch;
    // The trailing slash marks emptydir/ as a folder entry. It is created on disk but not counted,
    // so extracted is 1 for the file alone.
    WriteFile(scratch.path("f.zip"), BuildStoredArchive({{"emptydir/", ""}, {"dir/file.txt", "x"}}));
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(scratch.utf8("f.zip"), scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, 1);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_TRUE(fs::is_directory(scratch.path("dst/emptydir")));
}

// Damage found only while writing: a new file is removed again, a file that stood there stays
// as it was, and no temporary file is left either way.
TEST(Extract, DamagedEntryLeavesNoNewFileAndKeepsTheOldOne) {
    struct Case {
        const char* what;
        bool deflated;
    };
    for (const Case& c : {Case{"stored, wrong CRC", false}, Case{"deflated, data flipped", true}}) {
        for (bool fileStoodThere : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fileStoodThere ? ", replacing a file" : ", new file"));
            // A fresh folder for each of the four combinations, so no file from one run can pass
            // for a result of the next.
            ScratchFolder scratch;
            std::string bytes;
            const std::string damagedName = "deep/er/x.txt";
            if (c.deflated) {
                WriteFile(scratch.path("src/deep/er/x.txt"), TextBytes(400000, 7));
                WriteFile(scratch.path("src/deep/er/y.txt"), "fine");
                ASSERT_TRUE(AddFolder(scratch.utf8("src"), scratch.utf8("a.zip"), 9, "").ok);
                Directory d;
                std::string error;
                {
                    File f = OpenForReading(scratch.utf8("a.zip"));
                    ASSERT_TRUE(ReadDirectory(f, d, error)) << error;
                }
                bytes = ReadFile(scratch.path("a.zip"));
                for (const auto& e : d.entries)
                    if (e.name == damagedName) {
                        // Same position as in the test above, but with the name's length taken
                        // from the entry, since this path is longer than a.txt.
                        std::size_t at = static_cast<std::size_t>(e.localOffset + 30 + e.name.size() + 9 + e.compressedSize / 2);
                        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
                    }
            } else {
                bytes = BuildStoredArchive({{damagedName, "hello"}, {"deep/er/y.txt", "fine"}});
                // The name has 13 characters, so this is offset 43, the "h" of "hello".
                bytes[30 + damagedName.size()] = 'j';  // "jello" no longer matches the CRC
            }
            WriteFile(scratch.path("a.zip"), bytes);
            fs::create_directories(scratch.path("dst"));
            if (fileStoodThere) WriteFile(scratch.path("dst/deep/er/x.txt"), "the user's own file");

            ExtractResult r = ExtractAll(scratch.utf8("a.zip"), scratch.utf8("dst"), true);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.extracted, 1);
            EXPECT_EQ(ProblemOf(r, damagedName), ExtractProblem::Damaged);
            auto tree = ReadTree(scratch.path("dst"));
            EXPECT_EQ(tree["deep/er/y.txt"], "fine");
            if (fileStoodThere) {
                EXPECT_EQ(tree.size(), 2u);
                EXPECT_EQ(tree["deep/er/x.txt"], "the user's own file");
            } else {
                // Only y.txt may be left. A temporary file would raise the count.
                EXPECT_EQ(tree.size(), 1u);
                EXPECT_FALSE(fs::exists(scratch.path("dst/deep/er/x.txt")));
            }
        }
    }
}

// Many files in many folders, written by several threads: the tree comes back whole, and the
// lists of the result follow the order of the archive.
TEST(Extract, ManyFilesInManyFoldersComeBackWholeInArchiveOrder) {
    ScratchFolder scratch;
    // 24 folders of 12 files, spread over f0 to f3 by folder % 4; folder 5, for example, becomes
    // f1/g5, the path changed further down.
    for (int folder = 0; folder < 24; ++folder)
        for (int file = 0; file < 12; ++file) {
            std::string path = "src/f" + std::to_string(folder % 4) + "/g" + std::to_string(folder) + "/n" + std::to_string(file) + ".txt";
            // File sizes grow in steps of 97 bytes: the first file is empty, and the last, number
            // 287, has 27839 bytes. The second argument differs for every file, because file stays
            // below 100.
            WriteFile(scratch.path(path), TextBytes(static_cast<std::size_t>((folder * 12 + file) * 97 % 70000), folder * 100 + file));
        }
    std::string archive = scratch.utf8("m.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 6, "").ok);
    Directory d;
    std::string error;
    {
        File f = OpenForReading(archive);
        ASSERT_TRUE(ReadDirectory(f, d, error)) << error;
    }
    // The directory gives the names in archive order, the reference for the skipped list below.
    std::vector<std::string> names;
    for (const auto& e : d.entries) names.push_back(e.name);
    fs::create_directories(scratch.path("dst"));

    ExtractResult first = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.extracted, 24 * 12);
    EXPECT_TRUE(first.failed.empty());
    EXPECT_EQ(TreeDifferences(scratch.path("src"), scratch.path("dst")), "");

    ExtractResult again = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(again.extracted, 0);
    // Compares whole vectors, so the order counts as well as the names.
    EXPECT_EQ(again.skipped, names);

    // One file is changed so that the last tree comparison can only pass if overwriting really
    // rewrote it.
    WriteFile(scratch.path("dst/f1/g5/n3.txt"), "changed");
    ExtractResult replace = ExtractAll(archive, scratch.utf8("dst"), true);
    EXPECT_EQ(replace.extracted, 24 * 12);
    EXPECT_TRUE(replace.skipped.empty());
    EXPECT_EQ(TreeDifferences(scratch.path("src"), scratch.path("dst")), "");
}

// Entries of one name (or of names that differ only in case, one file on Windows) are
// written one after the other in archive order, as if no other thread ran.
TEST(Extract, EntriesOfTheSameNameFollowArchiveOrder) {
    std::vector<RawEntry> entries;
    // Four entries for each i, 160 in all: a d-file damaged first and good second, and an e-file
    // with two good versions.
    for (int i = 0; i < 40; ++i) {
        std::string n = std::to_string(i);
        entries.push_back({"same/d" + n + ".txt", "damaged " + n});
        entries.push_back({"same/d" + n + ".txt", "good " + n});
        entries.push_back({"same/e" + n + ".txt", "first " + n});
        entries.push_back({"same/e" + n + ".txt", "second " + n});
    }
    std::string bytes = BuildStoredArchive(entries);
    // Spoil the content of every "damaged" entry after the CRC was taken.
    for (std::size_t at = bytes.find("damaged "); at != std::string::npos; at = bytes.find("damaged ", at + 1)) bytes[at] = 'D';
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        ScratchFolder scratch;
        WriteFile(scratch.path("s.zip"), bytes);
        fs::create_directories(scratch.path("dst"));
        ExtractResult r = ExtractAll(scratch.utf8("s.zip"), scratch.utf8("dst"), overwrite);
        EXPECT_EQ(r.failed.size(), 40u);
        // Without overwriting, 40 good d-files and 40 first e-files are written and the 40 second
        // ones skipped. With it, the second ones are written too, giving 120.
        EXPECT_EQ(r.extracted, overwrite ? 120 : 80);
        EXPECT_EQ(r.skipped.size(), overwrite ? 0u : 40u);
        for (int i = 0; i < 40; ++i) {
            std::string n = std::to_string(i);
            // The good version is written even without overwriting, since the damaged one before
            // it left no file in its place.
            EXPECT_EQ(ReadFile(scratch.path("dst/same/d" + n + ".txt")), "good " + n);
            EXPECT_EQ(ReadFile(scratch.path("dst/same/e" + n + ".txt")), (overwrite ? "second " : "first ") + n);
        }
        // 160 entries share 80 names, so more than 80 files would mean leftovers.
        EXPECT_EQ(ReadTree(scratch.path("dst")).size(), 80u);
    }
}

}  // namespace
}  // namespace bv::zip
