// Archives made by AddFolder and unpacked by ExtractAll come back identical.
#include "read_back.h"
#include "test_tree.h"
#include "zip_builder.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "zip_format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace bv::zip {
namespace {

using namespace test;

const std::string kComment = "Cr\xC3\xA9\xC3\xA9 avec Brimvault";

// Gives the first entry of exactly that name, or null. The pointer reaches into d.entries, so it
// is good only while that directory lives and its entries are not changed.
const DirectoryEntry* Find(const Directory& d, const std::string& name) {
    for (const auto& e : d.entries)
        if (e.name == name) return &e;
    return nullptr;
}

void MakeHidden(const fs::path& p) {
#ifdef _WIN32
    // This call replaces the whole attribute set, so both flags go in together; a second call with
    // one flag would drop the other.
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
#else
    (void)p;  // a leading dot is what hides a file here
#endif
}

// The parameter is the compression level handed to AddFolder.
class RoundTrip : public ::testing::TestWithParam<int> {};

// Packs one tree, checks the archive's directory, then unpacks it into a fresh folder and compares
// the two trees. The files cover the separate routes: empty, compressible, incompressible, stored
// by extension, hidden.
TEST_P(RoundTrip, WholeTreeComesBackAtEveryLevel) {
    ScratchFolder scratch;
    fs::path src = scratch.path("source");
    WriteFile(src / "readme.txt", TextBytes(10000, 1));
    WriteFile(src / "empty.dat", "");
    WriteFile(src / "sub" / "deeper" / "big.log", TextBytes(3 * 1024 * 1024 + 17, 2));  // several pieces
    WriteFile(src / "sub" / "noise.bin", RandomBytes(700 * 1024, 3));                   // does not compress
    WriteFile(src / "sub" / "photo.JPG", RandomBytes(5000, 4));
    WriteFile(src / ".hidden", "hidden content");
    MakeHidden(src / ".hidden");
    WriteFile(src / "system.sys", "system file");
    MakeHidden(src / "system.sys");
    // Only files become entries, so this folder must neither be counted below nor reappear after
    // extraction.
    fs::create_directories(src / "empty-folder");

    const int level = GetParam();
    std::string archive = scratch.utf8("out.zip");
    AddResult added = AddFolder(Utf8Of(src), archive, level, kComment);
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_EQ(added.filesAdded, 7);
    EXPECT_TRUE(added.leftOut.empty());

    Directory d = ReadBack(archive);
    EXPECT_EQ(d.comment, kComment);
    ASSERT_EQ(d.entries.size(), 7u);
    for (const auto& e : d.entries) EXPECT_NE(e.name.back(), '/') << "no folder entries: " << e.name;
    ASSERT_NE(Find(d, "sub/deeper/big.log"), nullptr);
    // Level 0 stores everything. The photo is stored at every level because of its extension,
    // whose capitals do not matter.
    EXPECT_EQ(Find(d, "sub/deeper/big.log")->method, level == 0 ? format::kMethodStored : format::kMethodDeflated);
    EXPECT_EQ(Find(d, "sub/photo.JPG")->method, format::kMethodStored);
    if (level > 0) {
        // Half of 3 MiB is 1,572,864 bytes; the text must shrink below that at every level that
        // deflates.
        EXPECT_LT(Find(d, "sub/deeper/big.log")->compressedSize, 3u * 1024 * 1024 / 2);
    }

    fs::path dst = scratch.path("restored");
    fs::create_directories(dst);
    ExtractResult extracted = ExtractAll(archive, Utf8Of(dst), false);
    ASSERT_TRUE(extracted.ok) << extracted.error;
    EXPECT_EQ(extracted.extracted, 7);
    EXPECT_TRUE(extracted.failed.empty());
    EXPECT_TRUE(extracted.skipped.empty());
    EXPECT_EQ(TreeDifferences(dst, src), "");
    // The tree comparison accepts the missing empty folder, so its absence is checked on its own.
    EXPECT_FALSE(fs::exists(dst / "empty-folder"));
    // File times come back (to the second).
    auto srcTime = fs::last_write_time(src / "readme.txt");
    auto dstTime = fs::last_write_time(dst / "readme.txt");
    EXPECT_LE(std::chrono::abs(srcTime - dstTime), std::chrono::seconds(1));
#ifdef _WIN32
    DWORD attributes = GetFileAttributesW((dst / "system.sys").c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM);
#endif
}

// Each value runs the test once: 0 takes the storing route, the others deflate from fastest to
// smallest.
INSTANTIATE_TEST_SUITE_P(Levels, RoundTrip, ::testing::Values(0, 1, 6, 9));

TEST(AddFolder, HigherLevelIsNotLarger) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/text.txt"), TextBytes(2 * 1024 * 1024, 5));
    // Each level writes its own archive beside src, not inside it, so every run packs the same
    // single file. The check is an EXPECT because an ASSERT cannot be used in a lambda that
    // returns a value.
    auto size = [&](int level) {
        std::string archive = scratch.utf8("l" + std::to_string(level) + ".zip");
        EXPECT_TRUE(AddFolder(scratch.utf8("src"), archive, level, "").ok);
        return fs::file_size(U8(archive));
    };
    auto s0 = size(0), s1 = size(1), s9 = size(9);
    EXPECT_GT(s0, s1);
    // Deflating must beat storing outright, but levels 1 and 9 may tie, hence the weaker
    // comparison here.
    EXPECT_GE(s1, s9);
}

TEST(AddFolder, NamesOutsideAsciiUseTheUtf8Flag) {
    ScratchFolder scratch;
    // The name is spelled as UTF-8 bytes so that the encoding the compiler assumes for the source
    // cannot change it. Both the folder and the file carry characters outside ASCII.
    const std::string name = "\xC3\xA9t\xC3\xA9/Cr\xC3\xA9\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt";
    WriteFile(scratch.path("src/" + name), "contenu");
    WriteFile(scratch.path("src/plain.txt"), "plain");
    std::string archive = scratch.utf8("u.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 9, kComment).ok);
    Directory d = ReadBack(archive);
    const DirectoryEntry* e = Find(d, name);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flags & format::kFlagUtf8);
    // The flag is decided for each entry: a plain ASCII name goes without it even though its
    // neighbour in the same archive has it.
    EXPECT_FALSE(Find(d, "plain.txt")->flags & format::kFlagUtf8);

    ASSERT_TRUE(fs::create_directories(scratch.path("dst")));
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, 2);
    EXPECT_EQ(ReadFile(scratch.path("dst/" + name)), "contenu");
}

TEST(AddFolder, PathsLongerThan260Characters) {
    // The tree is made and read through the engine itself, since std::filesystem does not
    // reach such paths on Windows.
    ScratchFolder scratch;
    std::string relative;
    // Eight folders of 40 letters and a slash give 328 characters, and the file name adds 18, so
    // the relative path alone is 346 long. Each level stays short enough for the file system; only
    // the whole path is long.
    for (int i = 0; i < 8; ++i) relative += std::string(40, static_cast<char>('a' + i)) + "/";
    relative += "long-file-name.txt";
    ASSERT_GT(scratch.utf8("src/" + relative).size(), 300u);
    // A hand-built archive seeds the source tree: extracting it creates the deep folders that
    // AddFolder must then walk.
    WriteFile(scratch.path("seed.zip"), BuildStoredArchive({{relative, "deep content"}}));
    fs::create_directories(scratch.path("src"));
    ASSERT_EQ(ExtractAll(scratch.utf8("seed.zip"), scratch.utf8("src"), false).extracted, 1);

    std::string archive = scratch.utf8("long.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, 9, "");
    ASSERT_TRUE(added.ok) << added.error;
    // The directory is a temporary that dies with this statement, so the pointer is only compared
    // with null and not kept.
    ASSERT_NE(Find(ReadBack(archive), relative), nullptr);

    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, 1);
    File back = OpenForReading(JoinPath(scratch.utf8("dst"), relative));
    ASSERT_TRUE(back.isOpen());
    // The buffer starts as zeros and is larger than the 12 bytes expected, so the text read is
    // already terminated and any extra bytes would show in the count.
    char buffer[64] = {};
    EXPECT_EQ(back.read(buffer, sizeof buffer), 12);
    EXPECT_EQ(std::string(buffer), "deep content");
}

TEST(AddFolder, FolderWithoutFilesMakesNoArchive) {
    ScratchFolder scratch;
    // Folders alone give nothing to archive. That counts as a failure, and no empty archive may be
    // left behind.
    fs::create_directories(scratch.path("src/only/folders"));
    std::string archive = scratch.utf8("none.zip");
    AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.filesAdded, 0);
    EXPECT_FALSE(fs::exists(U8(archive)));
}

TEST(AddFolder, MissingFolderFails) {
    ScratchFolder scratch;
    AddResult r = AddFolder(scratch.utf8("absent"), scratch.utf8("x.zip"), 9, "");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(fs::exists(scratch.path("x.zip")));
}

TEST(AddFolder, ArchiveInsideTheSavedFolderIsNotPackedIntoItself) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/a.txt"), TextBytes(500000, 6));
    // The archive is created within the folder being walked, so the walk could meet it. One file
    // added and one entry read back show that it was passed over.
    std::string archive = scratch.utf8("src/backup.zip");
    AddResult r = AddFolder(scratch.utf8("src"), archive, 9, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.filesAdded, 1);
    EXPECT_EQ(ReadBack(archive).entries.size(), 1u);
}

// A tree listed once and archived from that listing: what went away since is left out, what
// came since is not archived, and nothing else is walked.
TEST(AddFolder, FromAListingTakenBefore) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/kept.txt"), TextBytes(20000, 1));
    WriteFile(scratch.path("src/sub/gone.txt"), TextBytes(300, 2));
    FolderListing listing;
    listing.folder = scratch.utf8("src");
    // The listing keeps its own copy of each item. Returning true lets the walk go on, so both
    // files are gathered.
    listing.listed = ForEachFile(listing.folder, [&](const WalkItem& item) {
        listing.items.push_back(item);
        return true;
    });
    ASSERT_TRUE(listing.listed);
    // Both changes must come after the listing and before AddFolder, or the listing would already
    // agree with the disk.
    fs::remove(scratch.path("src/sub/gone.txt"));
    WriteFile(scratch.path("src/new.txt"), "came after the listing");

    std::string archive = scratch.utf8("listed.zip");
    AddResult r = AddFolder(listing, archive, 9, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.filesAdded, 1);
    // A listed file that has vanished does not fail the archive: the result stays ok and the file
    // is reported by its relative name.
    EXPECT_EQ(r.leftOut, std::vector<std::string>{"sub/gone.txt"});
    auto entries = ReadBack(archive).entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "kept.txt");
}

TEST(Callbacks, RunOnTheCallingThreadAndEndAtHundred) {
    ScratchFolder scratch;
    for (int i = 0; i < 20; ++i) WriteFile(scratch.path("src/f" + std::to_string(i) + ".txt"), TextBytes(400000, i));
    const auto caller = std::this_thread::get_id();
    // These are atomic so that a callback made from a worker thread would still be counted
    // properly.
    std::atomic<int> pumps{0}, wrongThread{0};
    std::vector<int> percents;
    Callbacks callbacks;
    callbacks.pump = [&] {
        ++pumps;
        if (std::this_thread::get_id() != caller) ++wrongThread;
    };
    callbacks.progress = [&](int p) {
        percents.push_back(p);
        if (std::this_thread::get_id() != caller) ++wrongThread;
    };
    callbacks.cancelRequested = [&] {
        if (std::this_thread::get_id() != caller) ++wrongThread;
        return false;
    };
    std::string archive = scratch.utf8("c.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 9, "", callbacks).ok);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Sorted means the percentage never goes back; the same value may be reported twice.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ASSERT_TRUE(fs::create_directories(scratch.path("dst")));
    // The callbacks hold the vector by reference, so it is emptied to judge the extraction's
    // progress apart from the packing's.
    percents.clear();
    EXPECT_EQ(ExtractAll(archive, scratch.utf8("dst"), false, callbacks).extracted, 20);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Checked once at the end, this covers the callbacks of both runs.
    EXPECT_EQ(wrongThread, 0);
}

// While the caller holds the work (it is asking whether to cancel), nothing more is written;
// released, the work runs to its end.
TEST(Hold, NothingMoreIsWrittenWhileTheCallerHoldsTheWork) {
    ScratchFolder scratch;
    for (int i = 0; i < 16; ++i) WriteFile(scratch.path("src/f" + std::to_string(i) + ".txt"), TextBytes(1000000, i));
    std::string archive = scratch.utf8("h.zip");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 1, "").ok);
    ASSERT_TRUE(fs::create_directories(scratch.path("dst")));

    // Sums the sizes of all regular files under dst at this moment, so both new files and growing
    // ones change the result.
    auto written = [&] {
        std::uintmax_t bytes = 0;
        for (auto& item : fs::recursive_directory_iterator(scratch.path("dst")))
            if (item.is_regular_file()) bytes += item.file_size();
        return bytes;
    };
    // The hold is on before ExtractAll starts, and only the pump releases it. The pump must
    // therefore keep being called while the work is held, or the extraction would never end.
    bool held = true;
    int pumps = 0;
    std::uintmax_t early = 0, late = 0;
    Callbacks holding;
    holding.holdRequested = [&] { return held; };
    holding.pump = [&] {
        ++pumps;
        // What was written before the eighth pump does not matter. The two samples are 16 pumps
        // apart, both taken under the hold, and must agree.
        if (pumps == 8) early = written();
        if (pumps == 24) {
            late = written();
            held = false;
        }
    };
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false, holding);
    ASSERT_TRUE(r.ok) << r.error;
    // Without this check, a run with too few pumps would leave both samples at zero and the
    // comparison below would prove nothing.
    EXPECT_GE(pumps, 24);
    EXPECT_EQ(early, late);
    // Less than the full 16,000,000 bytes means the hold stopped the work before it was done,
    // rather than after.
    EXPECT_LT(late, 16u * 1000000u);
    EXPECT_EQ(r.extracted, 16);
}

TEST(Cancel, StopsAddAndExtractAndRemovesThePartialArchive) {
    ScratchFolder scratch;
    for (int i = 0; i < 8; ++i) WriteFile(scratch.path("src/f" + std::to_string(i) + ".txt"), TextBytes(2000000, i));
    std::string archive = scratch.utf8("c.zip");
    Callbacks cancelAtOnce;
    // Answers yes the first time it is asked, so neither run gets to finish a file.
    cancelAtOnce.cancelRequested = [] { return true; };
    AddResult added = AddFolder(scratch.utf8("src"), archive, 9, "", cancelAtOnce);
    EXPECT_TRUE(added.cancelled);
    EXPECT_FALSE(added.ok);
    EXPECT_EQ(added.filesAdded, 0);
    EXPECT_FALSE(fs::exists(U8(archive)));

    // The same archive name is used again, now without the callbacks, to have a complete archive
    // for the extraction half.
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), archive, 1, "").ok);
    ASSERT_TRUE(fs::create_directories(scratch.path("dst")));
    // Cancelled before it starts: nothing at all is written.
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false, cancelAtOnce);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.extracted, 0);
    // An empty folder gives no iterations and the test passes; anything found, file or folder, is
    // reported by its path.
    for (auto& item : fs::directory_iterator(scratch.path("dst")))
        ADD_FAILURE() << "written: " << Utf8Of(item.path());
}

}  // namespace
}  // namespace bv::zip
