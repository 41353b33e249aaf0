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

bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

ExtractProblem ProblemOf(const ExtractResult& r, const std::string& name) {
    for (const auto& issue : r.failed)
        if (issue.name == name) return issue.problem;
    ADD_FAILURE() << name << " not reported";
    return ExtractProblem::WriteFailed;
}

TEST(Extract, EntriesLeavingTheBaseFolderAreRefusedAndNeverWritten) {
    ScratchFolder scratch;
    const std::vector<std::string> hostile = {
        "../evil1.txt", "sub/../../evil2.txt", "/tmp/evil3.txt", "C:/evil4.txt", "C:evil5.txt",
        "..\\evil6.txt", "sub\\..\\..\\evil7.txt", "\\evil8.txt", "CON", "sub/aux.txt", "x.txt:stream"};
    std::vector<RawEntry> entries;
    for (const auto& name : hostile) entries.push_back({name, "bad"});
    entries.push_back({"good/ok.txt", "good"});
    WriteFile(scratch.path("hostile.zip"), BuildStoredArchive(entries));
    fs::create_directories(scratch.path("base/inner"));

    ExtractResult r = ExtractAll(scratch.utf8("hostile.zip"), scratch.utf8("base/inner"), true);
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
    std::size_t at = static_cast<std::size_t>(a->localOffset + 30 + 5 + 9 + a->compressedSize / 2);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    WriteFile(U8(archive), bytes);

    fs::create_directories(scratch.path("dst"));
    WriteFile(scratch.path("dst/a.txt"), "the user's own file");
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

    ExtractResult keep = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_TRUE(keep.ok);
    EXPECT_EQ(keep.extracted, 1);
    EXPECT_TRUE(Has(keep.skipped, "one.txt"));
    EXPECT_EQ(ReadFile(scratch.path("dst/one.txt")), "changed");

    ExtractResult again = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(again.extracted, 0);
    EXPECT_EQ(again.skipped.size(), 2u);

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
    for (std::size_t cut : {bytes.size() - 1, bytes.size() / 2, std::size_t{10}}) {
        WriteFile(scratch.path("cut.zip"), bytes.substr(0, cut));
        ExtractResult r = ExtractAll(scratch.utf8("cut.zip"), scratch.utf8("dst"), true);
        EXPECT_EQ(r.extracted, 0) << cut;
    }
}

TEST(Extract, FolderEntriesOfOtherToolsAreMadeNotCounted) {
    ScratchFolder scratch;
    WriteFile(scratch.path("f.zip"), BuildStoredArchive({{"emptydir/", ""}, {"dir/file.txt", "x"}}));
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(scratch.utf8("f.zip"), scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, 1);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_TRUE(fs::is_directory(scratch.path("dst/emptydir")));
}

}  // namespace
}  // namespace bv::zip
