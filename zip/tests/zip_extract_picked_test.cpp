// ExtractPicked: only the picked entries, and the three answers for a file that stands there.
#include "test_tree.h"
#include "zip_builder.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

namespace bv::zip {
namespace {

using namespace test;

std::string Beside(const std::string& name, int attempt) {
    return name + ".restored" + (attempt > 1 ? std::to_string(attempt) : std::string());
}

ExtractChoice Choice(std::vector<std::string> names, WhenFileExists answer) {
    ExtractChoice choice;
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
    const Case cases[] = {
        {WhenFileExists::Skip, "mine", "", 1, 0, 0},
        {WhenFileExists::Replace, "one", "", 0, 1, 0},
        {WhenFileExists::KeepBoth, "mine", "one", 0, 0, 1},
    };
    for (const Case& c : cases) {
        fs::remove_all(scratch.path("dst"));
        fs::create_directories(scratch.path("dst"));
        WriteFile(scratch.path("dst/one.txt"), "mine");
        ExtractResult r = ExtractPicked(archive, scratch.utf8("dst"), Choice({"one.txt"}, c.answer));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(ReadFile(scratch.path("dst/one.txt")), c.standing);
        EXPECT_EQ(fs::exists(scratch.path("dst/one.txt.restored")), *c.beside != 0);
        if (*c.beside) {
            EXPECT_EQ(ReadFile(scratch.path("dst/one.txt.restored")), c.beside);
        }
        EXPECT_EQ(r.skipped.size(), c.skipped);
        EXPECT_EQ(r.replaced.size(), c.replaced);
        ASSERT_EQ(r.keptBoth.size(), c.keptBoth);
        if (c.keptBoth) {
            EXPECT_EQ(r.keptBoth[0], (std::pair<std::string, std::string>{"one.txt", "one.txt.restored"}));
        }
        EXPECT_EQ(ReadTree(scratch.path("dst")).size(), *c.beside ? 2u : 1u);
    }
}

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
    bytes[30 + 5] = 'j';  // x.txt no longer matches its CRC
    WriteFile(scratch.path("s.zip"), bytes);
    fs::create_directories(scratch.path("dst"));
    WriteFile(scratch.path("dst/x.txt"), "the user's own file");
    for (WhenFileExists answer : {WhenFileExists::Replace, WhenFileExists::KeepBoth}) {
        ExtractResult r =
            ExtractPicked(scratch.utf8("s.zip"), scratch.utf8("dst"), Choice({"x.txt", "../evil.txt"}, answer));
        ASSERT_EQ(r.failed.size(), 2u);
        EXPECT_EQ(r.failed[0].name, "x.txt");
        EXPECT_EQ(r.failed[0].problem, ExtractProblem::Damaged);
        EXPECT_EQ(r.failed[1].name, "../evil.txt");
        EXPECT_EQ(r.failed[1].problem, ExtractProblem::Refused);
        EXPECT_EQ(r.extracted, 0);
        auto tree = ReadTree(scratch.path());
        EXPECT_EQ(tree.size(), 2u);  // the archive and the user's file, nothing beside it
        EXPECT_EQ(tree["dst/x.txt"], "the user's own file");
    }
}

}  // namespace
}  // namespace bv::zip
