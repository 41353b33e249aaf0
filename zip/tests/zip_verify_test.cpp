// VerifyArchive: sound archives pass, and every kind of damage is caught without writing a file.
#include "test_tree.h"
#include "zip_builder.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "zip_verify.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bv::zip {
namespace {

using namespace test;

// A deflated archive of a few compressible files, made by the engine itself.
std::string SoundArchive(const ScratchFolder& scratch) {
    std::string text;
    // The text is 4000 numbered lines, 86,890 bytes in all. The repeated words make it shrink
    // well, and the changing numbers keep the deflated data long enough to have a middle worth
    // damaging.
    for (int i = 0; i < 4000; ++i) text += "ligne " + std::to_string(i) + " du fichier\n";
    WriteFile(scratch.path("tree/a.txt"), text);
    WriteFile(scratch.path("tree/sub/b.txt"), text + text);
    // An empty file still becomes an entry: the progress test below counts three entries for this
    // tree. It has no data, so a byte flip must not be aimed at it.
    WriteFile(scratch.path("tree/empty.txt"), "");
    AddResult added = AddFolder(scratch.utf8("tree"), scratch.utf8("sound.zip"), 6, "");
    EXPECT_TRUE(added.ok) << added.error;
    // The bytes are returned and the archive also stays in the scratch folder as sound.zip. Tests
    // use either, so the name must not change here alone.
    return ReadFile(scratch.path("sound.zip"));
}

// Each entry's name and the offset of the middle of its data.
struct EntryData {
    std::string name;
    std::uint64_t compressedSize = 0;
    std::uint64_t middle = 0;
};

// Reads the directory, then finds where each entry's data starts. The result keeps the order of
// directory.entries, so index i here is the i-th entry of the archive. Failed steps are recorded
// but do not stop the function, so a caller that indexes the result should check its size first.
std::vector<EntryData> DataMiddles(const std::string& path) {
    File archive = OpenForReading(path);
    Directory directory;
    std::string error;
    EXPECT_TRUE(ReadDirectory(archive, directory, error)) << error;
    std::uint64_t size = 0;
    EXPECT_TRUE(archive.size(size));
    ReadWindow window(archive, size);
    std::vector<EntryData> entries;
    for (const auto& entry : directory.entries) {
        std::uint64_t offset = 0;
        // A zip local header carries a name and an extra field of variable length, so the start of
        // the data has to be looked up for each entry rather than added up from the central
        // directory.
        EXPECT_TRUE(DataOffset(window, entry, offset)) << entry.name;
        // With data at offset 100 and 40 compressed bytes the middle is 120. For an entry without
        // data the middle equals the start, a byte that belongs to whatever comes next, which is
        // why compressedSize is returned beside it.
        entries.push_back({entry.name, entry.compressedSize, offset + entry.compressedSize / 2});
    }
    return entries;
}

// Offset of the middle of the first non-empty entry's data.
std::uint64_t MiddleOfData(const std::string& path) {
    // Entries with 16 compressed bytes or fewer are passed over, so the offset returned has at
    // least 8 bytes of the entry's data before it. If none qualifies the test is marked as failed
    // and 0 comes back only to have a value.
    for (const EntryData& entry : DataMiddles(path))
        if (entry.compressedSize > 16) return entry.middle;
    ADD_FAILURE() << "no entry with data";
    return 0;
}

TEST(Verify, EveryDamageIsFoundAndASoundArchivePasses) {
    ScratchFolder scratch;
    const std::string sound = SoundArchive(scratch);
    // The offset is taken from the file on disk but used as an index into the string. That works
    // because SoundArchive returned exactly the bytes of that file.
    const std::uint64_t middle = MiddleOfData(scratch.utf8("sound.zip"));
    std::string flipped = sound;
    // An exclusive or with a non-zero value always changes the byte, whatever it was. The length
    // stays the same, so all offsets in the directory still hold and the damage lies in the
    // entry's data alone.
    flipped[middle] = static_cast<char>(flipped[middle] ^ 0x5A);
    std::string stored = BuildStoredArchive({{"good.txt", "good"}, {"bad.txt", "checked bytes"}});
    std::string storedFlipped = stored;
    // Stored data stands unchanged in the archive, so the text can be found by searching. One
    // letter changes case and the sizes stay right, which leaves the checksum as the only thing
    // that can give the damage away.
    storedFlipped[storedFlipped.find("checked bytes")] = 'C';

    // In the entry column an empty string means that no entry may be named, while nullptr means
    // that the name is not compared. The deflated case uses nullptr because which entry was hit
    // depends on the order in which the engine stored the files.
    const struct {
        const char* name;
        bool write;
        std::string bytes;
        bool sound;
        ArchiveFault fault;
        const char* entry;
    } cases[] = {
        {"sound, deflated", true, sound, true, ArchiveFault::None, ""},
        {"sound, stored", true, stored, true, ArchiveFault::None, ""},
        {"missing", false, "", false, ArchiveFault::Missing, ""},
        {"empty file", true, "", false, ArchiveFault::Unreadable, ""},
        {"not a zip", true, "hello, world, not an archive at all", false, ArchiveFault::Unreadable, ""},
        {"truncated at half", true, sound.substr(0, sound.size() / 2), false, ArchiveFault::Unreadable, ""},
        {"last byte cut", true, sound.substr(0, sound.size() - 1), false, ArchiveFault::Unreadable, ""},
        {"byte flipped in deflated data", true, flipped, false, ArchiveFault::EntryDamaged, nullptr},
        {"byte flipped in stored data", true, storedFlipped, false, ArchiveFault::EntryDamaged, "bad.txt"},
        {"entry leaving the folder", true, BuildStoredArchive({{"ok.txt", "x"}, {"../evil.txt", "x"}}), false,
         ArchiveFault::EntryRefused, "../evil.txt"},
        {"absolute entry", true, BuildStoredArchive({{"C:/evil.txt", "x"}}), false, ArchiveFault::EntryRefused,
         "C:/evil.txt"},
        {"encrypted entry", true, BuildStoredArchive({{"secret.txt", "x", 0x0001}}), false,
         ArchiveFault::EntryUnsupported, "secret.txt"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a file name of its own. The "missing" case depends on this: it writes
        // nothing, and a shared name would leave it the file of the case before.
        const std::string path = scratch.utf8("case" + std::to_string(n++) + ".zip");
        if (c.write) WriteFile(U8(path), c.bytes);
        ArchiveCheck check = VerifyArchive(path);
        EXPECT_EQ(check.sound, c.sound);
        EXPECT_EQ(check.fault, c.fault);
        // The guard is needed for the nullptr case, since comparing a std::string with a null
        // pointer is undefined.
        if (c.entry) {
            EXPECT_EQ(check.entry, c.entry);
        }
        EXPECT_FALSE(check.cancelled);
    }
}

// Two entries that would be unpacked into the same file: the archive holds one of them for
// nothing, and which one a restore keeps would depend on the order. Names are compared as a
// case-insensitive file system does.
TEST(Verify, TwoEntriesOfTheSameNameAreNotSound) {
    // Bit 11 of the zip general purpose flags, which says that the name is UTF-8. The entries with
    // letters outside ASCII carry it.
    constexpr std::uint16_t kUtf8 = 0x0800;
    // The name expected is the later of the two, in its own spelling: "Dir/Read Me.TXT" followed
    // by "dir/read me.txt" reports the second. The last three cases mark the limit of the folding:
    // a longer name, an accent, or sharp s against "ss" makes a different file, although full
    // Unicode case folding would join the last pair.
    const struct {
        const char* name;
        std::vector<RawEntry> entries;
        const char* repeated;  // nullptr: sound
    } cases[] = {
        {"the same name twice", {{"a.txt", "1"}, {"b.txt", "2"}, {"a.txt", "3"}}, "a.txt"},
        {"names differing in ASCII case", {{"Dir/Read Me.TXT", "1"}, {"dir/read me.txt", "2"}}, "dir/read me.txt"},
        {"a file and a folder entry of one path", {{"sub/", ""}, {"sub", "x"}}, "sub"},
        {"the same path spelt with ./", {{"a.txt", "1"}, {"./a.txt", "2"}}, "./a.txt"},
        {"accented capitals", {{"\xC3\x89t\xC3\xA9.txt", "1", kUtf8}, {"\xC3\xA9T\xC3\x89.txt", "2", kUtf8}},
         "\xC3\xA9T\xC3\x89.txt"},
        {"Cyrillic capitals", {{"\xD0\xAF.txt", "1", kUtf8}, {"\xD1\x8F.txt", "2", kUtf8}}, "\xD1\x8F.txt"},
        {"Greek capitals and final sigma", {{"\xCE\xA3\xCE\xA3", "1", kUtf8}, {"\xCF\x83\xCF\x82", "2", kUtf8}},
         "\xCF\x83\xCF\x82"},
        {"different names", {{"a.txt", "1"}, {"a.txt.bak", "2"}, {"sub/a.txt", "3"}, {"sub/", ""}}, nullptr},
        {"a letter and its accented form", {{"e.txt", "1", kUtf8}, {"\xC3\xA9.txt", "2", kUtf8}}, nullptr},
        {"sharp s and ss", {{"\xC3\x9F", "1", kUtf8}, {"ss", "2", kUtf8}}, nullptr},
    };
    ScratchFolder scratch;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.utf8("names" + std::to_string(n++) + ".zip");
        // BuildStoredArchive writes the entries just as listed, repeats included. Their data is
        // intact, so a fault can only come from the names.
        WriteFile(U8(path), BuildStoredArchive(c.entries));
        ArchiveCheck check = VerifyArchive(path);
        EXPECT_EQ(check.sound, c.repeated == nullptr) << check.detail;
        EXPECT_EQ(check.fault, c.repeated ? ArchiveFault::EntryRepeated : ArchiveFault::None);
        EXPECT_EQ(check.entry, c.repeated ? c.repeated : "");
    }
}

// An archive written by another tool, with two entries of one name (Python's zipfile allows it).
TEST(Verify, ARepeatedNameFromAnotherToolIsFound) {
    ScratchFolder scratch;
    const std::string path = scratch.utf8("python.zip");
    // The two names differ only in the case of one letter, so Python sees two distinct names and
    // keeps both. The script uses single quotes throughout because the shell command wraps it in
    // double quotes.
    const std::string script = "import zipfile,sys\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    z.writestr('doc/Notes.txt', 'one ' * 100)\n"
                               "    z.writestr('doc/notes.txt', 'two ' * 100)\n";
    // A result other than zero skips the test instead of failing it, so a machine without Python
    // still gets a clean run.
    if (std::system(("python3 -W ignore -c \"" + script + "\" '" + path + "'").c_str()) != 0)
        GTEST_SKIP() << "no python3";
    ArchiveCheck check = VerifyArchive(path);
    EXPECT_FALSE(check.sound);
    EXPECT_EQ(check.fault, ArchiveFault::EntryRepeated);
    EXPECT_EQ(check.entry, "doc/notes.txt");
}

TEST(Verify, ProgressReachesTheEndAndCancelStops) {
    ScratchFolder scratch;
    SoundArchive(scratch);
    // Starting at -1 lets a first report of 0 percent pass the comparison. Equal values in a row
    // are accepted too; only a step backwards fails.
    int last = -1;
    ArchiveCheck check = VerifyArchive(scratch.utf8("sound.zip"), {}, [&](int percent) {
        EXPECT_GE(percent, last);
        last = percent;
    });
    EXPECT_TRUE(check.sound);
    // Two files with text and the empty one. The folder sub has no entry of its own, as it is not
    // empty.
    EXPECT_EQ(check.entries, 3);
    EXPECT_EQ(last, 100);

    // This callback asks to stop at the very first poll. A cancelled check must not call the
    // archive sound, even though the same file has just passed.
    ArchiveCheck stopped = VerifyArchive(scratch.utf8("sound.zip"), [] { return true; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.sound);
}

// An archive with enough data to be checked on several threads: the first bad entry in
// archive order is the one named, whichever thread finds what.
TEST(Verify, OnSeveralThreadsTheFirstBadEntryInOrderIsNamed) {
    ScratchFolder scratch;
    const int kFiles = 120;
    // The number is padded to three digits, so names sort in number order: f009.bin comes before
    // f010.bin.
    auto name = [](int i) {
        char n[32];
        std::snprintf(n, sizeof n, "f%03d.bin", i);
        return std::string(n);
    };
    for (int i = 0; i < kFiles; ++i)  // about 4 MiB of data, stored and deflated entries mixed
        WriteFile(scratch.path("tree/" + name(i)), i % 2 ? RandomBytes(40000, i) : TextBytes(60000, i));
    std::string path = scratch.utf8("many.zip");
    AddResult added = AddFolder(scratch.utf8("tree"), path, 6, "");
    ASSERT_TRUE(added.ok) << added.error;

    // The damage lists below index this vector, so they count in archive order and not by the
    // number in the file name.
    const std::vector<EntryData> entries = DataMiddles(path);
    // An assertion rather than an expectation, because the loops below index up to 119 and would
    // run past the end of a shorter vector.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kFiles));
    const std::string sound = ReadFile(scratch.path("many.zip"));

    int last = -1;
    ArchiveCheck check = VerifyArchive(path, {}, [&](int percent) {
        EXPECT_GE(percent, last);
        last = percent;
    });
    EXPECT_TRUE(check.sound);
    EXPECT_EQ(check.entries, kFiles);
    EXPECT_EQ(last, 100);

    // Damage far apart, near together, and at the two ends.
    const std::vector<std::vector<std::size_t>> damages = {{97, 11}, {11, 12}, {0, 119}, {119}, {64}};
    for (const auto& damaged : damages) {
        std::string bytes = sound;
        // Each damaged entry gets one changed byte in the middle of its data. The loop works on a
        // fresh copy of the sound bytes, so damage from one list does not carry over to the next.
        for (std::size_t i : damaged) bytes[entries[i].middle] = static_cast<char>(bytes[entries[i].middle] ^ 0x5A);
        WriteFile(scratch.path("damaged.zip"), bytes);
        // The lists need not be sorted: {97, 11} puts the later entry first, and the expected one
        // is still 11.
        std::size_t first = *std::min_element(damaged.begin(), damaged.end());
        // Thread timing differs from run to run, so the same damage is checked three times and
        // must give the same answer each time.
        for (int round = 0; round < 3; ++round) {
            ArchiveCheck bad = VerifyArchive(scratch.utf8("damaged.zip"));
            EXPECT_FALSE(bad.sound);
            EXPECT_EQ(bad.fault, ArchiveFault::EntryDamaged);
            EXPECT_EQ(bad.entry, entries[first].name) << "damaged first at " << first;
            // The count runs up to and including the bad entry. With entries 11 and 12 damaged it
            // is 12; with 0 and 119 damaged it is 1, however many others were already checked.
            EXPECT_EQ(bad.entries, static_cast<int>(first) + 1);
        }
    }

    // Cancelled part of the way: no verdict, the calling thread stops the others.
    int polls = 0;
    // The first 20 polls let the work go on and the 21st cancels it. The counter is a plain int,
    // so this test relies on the polls coming from one thread.
    ArchiveCheck stopped = VerifyArchive(path, [&] { return ++polls > 20; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.sound);
    EXPECT_EQ(stopped.fault, ArchiveFault::None);
}

// What an archive says it will take once unpacked, for the free-space check before a restore.
TEST(DeclaredSize, IsTheSumOfTheEntrySizesAndNeverWraps) {
    ScratchFolder scratch;
    SoundArchive(scratch);
    ArchiveCheck check = VerifyArchive(scratch.utf8("sound.zip"));
    ASSERT_TRUE(check.sound);
    // The third file is empty and adds nothing, so the two sizes make up the whole sum.
    EXPECT_EQ(check.declaredSize, fs::file_size(scratch.path("tree/a.txt")) + fs::file_size(scratch.path("tree/sub/b.txt")));

    Directory huge;
    // Three times 2^63 is 2^64 + 2^63, which would wrap round to 2^63 and look like a believable
    // size. The sum has to stop at the largest 64-bit value instead.
    for (int i = 0; i < 3; ++i) huge.entries.push_back({"big" + std::to_string(i), 0, 0, 0, 0, 0, 1ull << 63});
    EXPECT_EQ(DeclaredSize(huge), ~std::uint64_t{0});
    EXPECT_EQ(DeclaredSize(Directory{}), 0u);
}

// A restore with overwrite off skips the files that are there already: they take no room.
TEST(SizeToUnpack, CountsOnlyTheFilesThatWillBeWritten) {
    ScratchFolder scratch;
    // The entries hold 1000, 200 and 30 bytes, 1230 together. The folder entry adds nothing.
    WriteFile(scratch.path("archive.zip"),
              BuildStoredArchive({{"a.txt", std::string(1000, 'a')}, {"sub/b.txt", std::string(200, 'b')},
                                  {"sub/", ""}, {"c.txt", std::string(30, 'c')}}));
    fs::create_directories(scratch.path("base"));
    // The file already there has 5 bytes where the entry has 200. With overwrite off the result is
    // 1230 - 200 = 1030, so the entry's size is taken off and not that of the old file. With
    // overwrite on, the old file's 5 bytes are not deducted either.
    WriteFile(scratch.path("base/sub/b.txt"), "older");
    const struct {
        const char* name;
        std::string base;
        bool overwrite;
        std::uint64_t expected;
    } cases[] = {
        {"overwrite on: every file", scratch.utf8("base"), true, 1230},
        {"overwrite off: the file present is skipped", scratch.utf8("base"), false, 1030},
        {"folder not made yet", scratch.utf8("missing"), false, 1230},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t bytes = 0;
        EXPECT_TRUE(SizeToUnpack(scratch.utf8("archive.zip"), c.base, c.overwrite, bytes));
        EXPECT_EQ(bytes, c.expected);
    }
    std::uint64_t bytes = 0;
    // An archive that is not there is reported through the return value. What is left in bytes is
    // not part of the check.
    EXPECT_FALSE(SizeToUnpack(scratch.utf8("no such.zip"), scratch.utf8("base"), true, bytes));
}

}  // namespace
}  // namespace bv::zip
