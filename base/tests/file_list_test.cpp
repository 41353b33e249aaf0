// A set's list of files: its text read back, damage refused, change detection, and the state at
// each set of a chain.
#include "base/file_list.h"

#include <gtest/gtest.h>

#include <map>

namespace bv {
namespace {

// Times are plain counts here, so small numbers such as 10 and 20 serve; the tests depend on
// whether they differ.
FileState State(std::uint64_t size, std::int64_t write, std::int64_t change, std::uint32_t attributes = 0x20) {
    return {size, write, change, attributes};
}

// Mixes the cases a list must carry: accented names, a file of size zero, files held by earlier
// sets than the folder's own S-20, and a folder without files.
FileList Sample() {
    FileList list;
    list.folders.push_back({"S-20", "C:\\Users\\élodie\\Documents\\", {}});
    list.folders.back().files.push_back({"Été.txt", State(12, 133000000000000000, 133000000000000001), 0x1234abcd, "S-2"});
    list.folders.back().files.push_back({"Projets/plan b.txt", State(0, 1, 2, 0x21), 0, "S-1"});
    list.folders.push_back({"S-21", "D:\\Vide\\", {}});
    return list;
}

// Compares through the written text, which covers each field the text carries; a field
// FileListText left out would go unnoticed here.
bool Same(const FileList& a, const FileList& b) { return FileListText(a) == FileListText(b); }

TEST(FileList, ItsTextReadsBack) {
    const FileList list = Sample();
    const std::string text = FileListText(list);
    // The header is 23 characters plus the line end, 25 in all, and the damage cases cut at the
    // same length.
    EXPECT_EQ(text.substr(0, 25), "[Brimvault file list 1]\r\n");
    std::string error;
    const std::optional<FileList> read = ParseFileList(text, error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->folders.size(), 2u);
    EXPECT_EQ(read->folders[0].source, "C:\\Users\\élodie\\Documents\\");
    ASSERT_EQ(read->folders[0].files.size(), 2u);
    EXPECT_EQ(read->folders[0].files[0].crc, 0x1234abcdu);
    EXPECT_EQ(read->folders[0].files[1].state.attributes, 0x21u);
    EXPECT_TRUE(read->folders[1].files.empty());
    EXPECT_TRUE(Same(*read, list));
    // A list without folders still has its header and end line and must be readable, unlike an
    // empty text.
    EXPECT_TRUE(ParseFileList(FileListText(FileList{}), error)) << error;
}

TEST(FileList, DamageAndPathsThatLeaveTheFolderAreRefused) {
    const std::string good = FileListText(Sample());
    // Start of the closing line. The cases cut the text here or change the character four places
    // on, just after the tab, where the first count begins; the sample has two folders and two
    // files, so 3 is wrong.
    const std::size_t endLine = good.find("end\t");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another header", "[Brimvault file list 2]\r\n" + good.substr(25)},
        {"cut before its end line", good.substr(0, endLine)},
        {"cut inside its end line", good.substr(0, good.size() - 3)},
        {"a byte changed", [&] { std::string t = good; t[good.find("plan")] = 'P'; return t; }()},
        {"a line more after the end", good + "file\tx\t1\t1\t1\t1\t00000000\tS-1\r\n"},
        {"a count that lies", [&] { std::string t = good; t[endLine + 4] = '3'; return t; }()},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseFileList(c.text, error)) << c.name;
        // A refusal must also say why, since callers get nothing else from the empty optional.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Lines that are well formed as text but name what a list must not: each refused even with a
// CRC that agrees.
TEST(FileList, ListsThatNameWhatTheyMustNotAreRefused) {
    // Each row has one bad name, in the path or in the holder. "a/../../b.txt" shows why looking
    // at the start is not enough: it goes one level down and two up, ending outside the folder.
    const struct {
        const char* name;
        std::string path;
        std::string holder;
    } cases[] = {
        {"a parent level", "../autre.txt", "S-1"},
        {"a parent level inside", "a/../../b.txt", "S-1"},
        {"a separator at its start", "/racine.txt", "S-1"},
        {"a backslash", "a\\b.txt", "S-1"},
        {"a drive", "C:/x.txt", "S-1"},
        {"an empty level", "a//b.txt", "S-1"},
        {"a dot level", "./b.txt", "S-1"},
        {"an empty path", "", "S-1"},
        {"a holder climbing out", "x.txt", "..\\autre\\S-1"},
        {"a holder with a drive", "x.txt", "C:S-1"},
        {"no holder", "x.txt", ""},
    };
    for (const auto& c : cases) {
        FileList list;
        // FileListText writes the bad name without objecting, so the text is sound in form and the
        // refusal can only come from the check on names when reading.
        list.folders.push_back({"S-10", "C:\\D\\", {{c.path, State(1, 1, 1), 0, c.holder}}});
        std::string error;
        EXPECT_FALSE(ParseFileList(FileListText(list), error)) << c.name;
    }
    FileList twice;
    // Paths that differ only in case count as the same file listed twice.
    twice.folders.push_back({"S-10", "C:\\D\\", {{"a.txt", State(1, 1, 1), 0, "S-1"}, {"A.TXT", State(1, 1, 1), 0, "S-1"}}});
    std::string error;
    EXPECT_FALSE(ParseFileList(FileListText(twice), error));
    FileList badFolder;
    // The folder's own identifier is held to the same rule as a holder and may not climb out.
    badFolder.folders.push_back({"..\\S-10", "C:\\D\\", {}});
    EXPECT_FALSE(ParseFileList(FileListText(badFolder), error));
}

TEST(FileList, SizeWriteTimeAndChangeTimeEachAloneMakeAChange) {
    // Each row moves one field away from this state. A write time of 1000 put back after an edit
    // is still caught by the change time going from 2000 to 2500, while attributes alone cause no
    // new save.
    const FileState before = State(100, 1000, 2000, 0x20);
    const struct {
        const char* name;
        FileState now;
        bool changed;
    } cases[] = {
        {"nothing", State(100, 1000, 2000, 0x20), false},
        {"the size alone", State(101, 1000, 2000, 0x20), true},
        {"the write time alone", State(100, 1001, 2000, 0x20), true},
        {"the write time put back, the change time moved", State(100, 1000, 2500, 0x20), true},
        {"an earlier write time", State(100, 999, 2000, 0x20), true},
        {"the attributes alone", State(100, 1000, 2000, 0x21), false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasChanged(before, c.now), c.changed) << c.name;
}

// Four sets of one folder, each planned from the one before; the list of each is the state at
// that set, with the set that holds each file's data.
TEST(FileList, TheStateAtEachSetOfAChain) {
    using Now = std::vector<std::pair<std::string, FileState>>;
    // The listings are in path order, and the indexes expected in `saved` further down count
    // positions in that order.
    const Now first = {{"a.txt", State(1, 10, 10)}, {"b.txt", State(2, 10, 10)}, {"c.txt", State(3, 10, 10)},
                       {"d/e.txt", State(4, 10, 10)}};
    // 2: b changed (its write time put back: the change time shows it), x added, c deleted, d/e renamed to d/f
    const Now second = {{"a.txt", State(1, 10, 10)}, {"b.txt", State(2, 10, 20)}, {"d/f.txt", State(4, 10, 20)},
                        {"x.txt", State(5, 20, 20)}};
    // 3: nothing changed but the case of a name, its attributes
    const Now third = {{"A.TXT", State(1, 10, 10, 0x21)}, {"b.txt", State(2, 10, 20)}, {"d/f.txt", State(4, 10, 20)},
                       {"x.txt", State(5, 20, 20)}};
    // 4: c back again, x deleted
    const Now fourth = {{"A.TXT", State(1, 10, 10, 0x21)}, {"b.txt", State(2, 10, 20)}, {"c.txt", State(3, 40, 40)},
                        {"d/f.txt", State(4, 10, 20)}};

    // Without a previous list every file is new, so all four are saved and held by S-10.
    FolderPlan s1 = PlanFolder(nullptr, "S-10", "C:\\D\\", first);
    // Each plan is compared with the list of the set just before it, so the four calls must run in
    // this order.
    FolderPlan s2 = PlanFolder(&s1.list, "S-20", "C:\\D\\", second);
    FolderPlan s3 = PlanFolder(&s2.list, "S-30", "C:\\D\\", third);
    FolderPlan s4 = PlanFolder(&s3.list, "S-40", "C:\\D\\", fourth);

    // Maps each path to the set holding its data, which compares paths and holders without regard
    // to list order.
    auto holders = [](const FolderPlan& plan) {
        std::map<std::string, std::string> state;
        for (const ListedFile& file : plan.list.files) state[file.path] = file.holder;
        return state;
    };
    using State_ = std::map<std::string, std::string>;
    EXPECT_EQ(holders(s1), (State_{{"a.txt", "S-10"}, {"b.txt", "S-10"}, {"c.txt", "S-10"}, {"d/e.txt", "S-10"}}));
    EXPECT_EQ(s1.saved.size(), 4u);
    EXPECT_EQ(holders(s2), (State_{{"a.txt", "S-10"}, {"b.txt", "S-20"}, {"d/f.txt", "S-20"}, {"x.txt", "S-20"}}));
    // Indexes 1, 2 and 3 are b, d/f and x. The renamed file counts as new under its new path and
    // is saved again, and its old path drops out of the list.
    EXPECT_EQ(s2.saved, (std::vector<std::size_t>{1, 2, 3}));
    // A.TXT is matched to a.txt without regard to case: it keeps the data in S-10 but takes over
    // the new spelling and, as checked below, the new attributes.
    EXPECT_EQ(holders(s3), (State_{{"A.TXT", "S-10"}, {"b.txt", "S-20"}, {"d/f.txt", "S-20"}, {"x.txt", "S-20"}}));
    EXPECT_TRUE(s3.saved.empty());
    EXPECT_EQ(s3.list.files[0].state.attributes, 0x21u);
    EXPECT_EQ(holders(s4), (State_{{"A.TXT", "S-10"}, {"b.txt", "S-20"}, {"c.txt", "S-40"}, {"d/f.txt", "S-20"}}));
    // c is not in the list of S-30, so it counts as new and is saved at index 2; the copy in S-10
    // is not taken up again.
    EXPECT_EQ(s4.saved, (std::vector<std::size_t>{2}));

    // Each list reads back as it was written.
    for (const FolderPlan* plan : {&s1, &s2, &s3, &s4}) {
        // Puts the single planned folder into a list of its own. The last one also shows that
        // holders from several earlier sets pass the name check on reading.
        FileList list{{plan->list}};
        std::string error;
        const std::optional<FileList> read = ParseFileList(FileListText(list), error);
        ASSERT_TRUE(read) << error;
        EXPECT_TRUE(Same(*read, list));
    }
}

}  // namespace
}  // namespace bv
