// ExtractPicked: only the picked entries, and the three answers for a file that stands there.
#include "test_tree.h"
#include "zip_builder.h"
#include "zip_directory.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

namespace bv::zip {
namespace {

using namespace test;

// Restores chosen entries from small archives into scratch folders, then checks both the returned
// result and the files on disk. The fixture packs a three-file tree with AddFolder before each of
// its tests, while the plain tests build raw stored archives and spoil single bytes at computed
// offsets. Choice joins the picking predicate, the answer for existing files and this naming
// function into the ExtractChoice that ExtractPicked takes. The last test hands over a Directory
// that was read beforehand.
std::string Beside(const std::string& name, int attempt) {
    return name + ".restored" + (attempt > 1 ? std::to_string(attempt) : std::string());
}

ExtractChoice Choice(std::vector<std::string> names, WhenFileExists answer) {
    ExtractChoice choice;
    // The names are captured by copy, because the predicate outlives this function's argument. A
    // match needs the whole entry path: "one.txt" does not pick "a/one.txt".
    choice.picked = [names](std::string_view entry) {
        for (const std::string& name : names)
            if (entry == name) return true;
        return false;
    };
    choice.whenExists = answer;
    choice.besideName = Beside;
    return choice;
}

struct PickedFixture : ::testing::Test {
    ScratchFolder scratch;
    std::string archive;
    void SetUp() override {
        WriteFile(scratch.path("src/one.txt"), "one");
        WriteFile(scratch.path("src/a/b/c/deep.txt"), TextBytes(70000, 5));
        WriteFile(scratch.path("src/a/other.txt"), "other");
        archive = scratch.utf8("p.zip");
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // archive that was not made. Entry names are relative to src, hence "one.txt" and not
        // "src/one.txt" in the tests.
        ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 6, "").ok);
        fs::create_directories(scratch.path("dst"));
    }
};

TEST_F(PickedFixture, OnlyThePickedEntriesAreWritten) {
    ExtractResult r = ExtractPicked(archive, scratch.utf8("dst"), Choice({"a/b/c/deep.txt"}, WhenFileExists::Skip));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.extracted, 1);
    auto tree = ReadTree(scratch.path("dst"));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree["a/b/c/deep.txt"], TextBytes(70000, 5));
}

TEST_F(PickedFixture, EachAnswerForAFileThatStandsThere) {
    struct Case {
        WhenFileExists answer;
        const char* standing;          // what one.txt holds afterwards
        const char* beside;            // what one.txt.restored holds afterwards ("" none)
        std::size_t skipped, replaced, keptBoth;
    };
    // Each answer raises exactly one of the three counters. Replace is the only one that changes
    // one.txt, and KeepBoth the only one that adds a file.
    const Case cases[] = {
        {WhenFileExists::Skip, "mine", "", 1, 0, 0},
        {WhenFileExists::Replace, "one", "", 0, 1, 0},
        {WhenFileExists::KeepBoth, "mine", "one", 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case, otherwise the "one" written by Replace would still
        // stand there when KeepBoth starts.
        fs::remove_all(scratch.path("dst"));
        fs::create_directories(scratch.path("dst"));
        WriteFile(scratch.path("dst/one.txt"), "mine");
        ExtractResult r = ExtractPicked(archive, scratch.utf8("dst"), Choice({"one.txt"}, c.answer));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(ReadFile(scratch.path("dst/one.txt")), c.standing);
        // Looks at the first character only: "" begins with the terminating zero and so means that
        // no second file may exist.
        EXPECT_EQ(fs::exists(scratch.path("dst/one.txt.restored")), *c.beside != 0);
        if (*c.beside) {
            EXPECT_EQ(ReadFile(scratch.path("dst/one.txt.restored")), c.beside);
        }
        EXPECT_EQ(r.skipped.size(), c.skipped);
        EXPECT_EQ(r.replaced.size(), c.replaced);
        // Must be fatal, since keptBoth[0] is read below.
        ASSERT_EQ(r.keptBoth.size(), c.keptBoth);
        if (c.keptBoth) {
            EXPECT_EQ(r.keptBoth[0], (std::pair<std::string, std::string>{"one.txt", "one.txt.restored"}));
        }
        EXPECT_EQ(ReadTree(scratch.path("dst")).size(), *c.beside ? 2u : 1u);
    }
}

// Attempt 1 gives one.txt.restored, which is taken, so attempt 2 gives one.txt.restored2. The
// suffix number starts at 2, and the earlier copy must keep its content.
TEST_F(PickedFixture, KeepBothTakesTheNextNameWhenTheFirstIsTaken) {
    WriteFile(scratch.path("dst/one.txt"), "mine");
    WriteFile(scratch.path("dst/one.txt.restored"), "earlier copy");
    ExtractResult r = ExtractPicked(archive, scratch.utf8("dst"), Choice({"one.txt"}, WhenFileExists::KeepBoth));
    ASSERT_EQ(r.keptBoth.size(), 1u);
    EXPECT_EQ(r.keptBoth[0].second, "one.txt.restored2");
    EXPECT_EQ(ReadFile(scratch.path("dst/one.txt.restored")), "earlier copy");
    EXPECT_EQ(ReadFile(scratch.path("dst/one.txt.restored2")), "one");
}

TEST(ExtractPicked, ADamagedOrHostileEntryStaysRefusedWhenPicked) {
    ScratchFolder scratch;
    std::string bytes = BuildStoredArchive({{"x.txt", "hello"}, {"../evil.txt", "bad"}, {"y.txt", "world"}});
    // The fixed local header takes 30 bytes and the name x.txt 5, so offset 35 is the "h" of
    // "hello".
    bytes[30 + 5] = 'j';  // x.txt no longer matches its CRC
    WriteFile(scratch.path("s.zip"), bytes);
    fs::create_directories(scratch.path("dst"));
    WriteFile(scratch.path("dst/x.txt"), "the user's own file");
    // Both passes share one dst folder: the second can only succeed if the first left the user's
    // file untouched.
    for (WhenFileExists answer : {WhenFileExists::Replace, WhenFileExists::KeepBoth}) {
        ExtractResult r =
            ExtractPicked(scratch.utf8("s.zip"), scratch.utf8("dst"), Choice({"x.txt", "../evil.txt"}, answer));
        ASSERT_EQ(r.failed.size(), 2u);
        EXPECT_EQ(r.failed[0].name, "x.txt");
        EXPECT_EQ(r.failed[0].problem, ExtractProblem::Damaged);
        EXPECT_EQ(r.failed[1].name, "../evil.txt");
        EXPECT_EQ(r.failed[1].problem, ExtractProblem::Refused);
        EXPECT_EQ(r.extracted, 0);
        // Reads the whole scratch folder rather than dst, because ../evil.txt would land next to
        // dst.
        auto tree = ReadTree(scratch.path());
        EXPECT_EQ(tree.size(), 2u);  // the archive and the user's file, nothing beside it
        EXPECT_EQ(tree["dst/x.txt"], "the user's own file");
    }
}

// A picked restore reads the directory and the picked entries only: a damaged local header of
// another entry is never read, so it does not stop the picked ones; the damaged one stays refused.
TEST(ExtractPicked, OnlyThePickedEntriesLocalHeadersAreRead) {
    ScratchFolder scratch;
    std::string bytes = BuildStoredArchive({{"a.txt", "first"}, {"b.txt", "second"}, {"c.txt", "third"}});
    // 30 + 5 + 5 = 40, where b.txt's local header begins; the next line confirms it by the
    // signature.
    const std::size_t second = 30 + 5 + 5;  // a.txt's header, name and data
    ASSERT_EQ(bytes.compare(second, 4, "PK\x03\x04"), 0);
    bytes[second + 2] = 'X';
    WriteFile(scratch.path("s.zip"), bytes);

    File file = OpenForReading(scratch.utf8("s.zip"));
    Directory directory;
    std::string error;
    ASSERT_TRUE(ReadCentralDirectory(file, directory, error)) << error;
    EXPECT_EQ(directory.entries.size(), 3u);
    // The numbers are positions in directory.entries: 0 and 2 are a.txt and c.txt, 1 is the
    // damaged b.txt. ReadDirectory below fails on the same file because it does not limit its
    // check to chosen entries.
    EXPECT_TRUE(CheckLocalHeaders(file, directory, {0, 2}, error)) << error;
    EXPECT_FALSE(CheckLocalHeaders(file, directory, {1}, error));
    EXPECT_FALSE(ReadDirectory(file, directory, error));

    const struct {
        std::vector<std::string> picked;
        bool ok;
        std::map<std::string, std::string> written;
    } cases[] = {
        {{"a.txt"}, true, {{"a/a.txt", "first"}}},
        {{"a.txt", "c.txt"}, true, {{"b/a.txt", "first"}, {"b/c.txt", "third"}}},
        {{"b.txt"}, false, {}},
        {{"a.txt", "b.txt"}, false, {}},
    };
    char folder = 'a';
    // The cases write to out/a, out/b, out/c and out/d in turn, which is why the expected paths
    // start with a/ and b/. Reordering the cases means changing those prefixes.
    for (const auto& c : cases) {
        const std::string dst(1, folder++);
        fs::create_directories(scratch.path("out/" + dst));
        ExtractResult r = ExtractPicked(scratch.utf8("s.zip"), scratch.utf8("out/" + dst),
                                        Choice(c.picked, WhenFileExists::Skip));
        EXPECT_EQ(r.ok, c.ok) << dst << ": " << r.error;
        std::map<std::string, std::string> written;
        for (const auto& [name, content] : ReadTree(scratch.path("out"))) written[name] = content;
        // A missing file shows up as a mismatch, since operator[] on the map yields an empty
        // string for it.
        for (const auto& [name, content] : c.written) EXPECT_EQ(written[name], content) << name;
        EXPECT_EQ(written.count(dst + "/b.txt"), 0u);
    }
    // One file from the first case and two from the second. The fourth case adds none: a refused
    // b.txt also keeps the intact a.txt from being written.
    EXPECT_EQ(ReadTree(scratch.path("out")).size(), 3u);
}

// The directory read once by the caller serves the extraction.
TEST_F(PickedFixture, ADirectoryReadBeforeServesTheExtraction) {
    File file = OpenForReading(archive);
    Directory directory;
    std::string error;
    ASSERT_TRUE(ReadCentralDirectory(file, directory, error)) << error;
    // Closed before the extraction, which gets the path and the directory but not this handle.
    file.close();
    ExtractResult r = ExtractPicked(archive, directory, scratch.utf8("dst"), Choice({"a/b/c/deep.txt"}, WhenFileExists::Skip));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.extracted, 1);
    EXPECT_EQ(ReadFile(scratch.path("dst/a/b/c/deep.txt")), TextBytes(70000, 5));
}

}  // namespace
}  // namespace bv::zip
