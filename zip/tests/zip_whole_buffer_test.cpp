// Files up to the whole-buffer bound are deflated and inflated as one buffer, larger ones in
// pieces; archives of either kind read back the same whatever the bound of the reader.
#include "read_back.h"
#include "test_tree.h"
#include "whole_buffer.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "zip_format.h"
#include "zip_verify.h"

#include <gtest/gtest.h>


namespace bv::zip {
namespace {

using namespace test;

// 64 KiB, small enough for files on both sides of the bound to be written quickly.
constexpr std::uint64_t kBound = 64 * 1024;

// Every test sets its own bound and puts back the one it found.
class WholeBuffer : public ::testing::Test {
protected:
    // The old bound is read before the new one is set. TearDown puts it back even when a test ends
    // early on a failed assertion, so tests that run later are not affected.
    void SetUp() override {
        saved_ = WholeBufferBound();
        SetWholeBufferBound(kBound);
    }
    void TearDown() override { SetWholeBufferBound(saved_); }

private:
    std::uint64_t saved_ = 0;
};

TEST_F(WholeBuffer, FilesAroundTheBoundComeBackFromEitherPathAtEveryLevel) {
    ScratchFolder scratch;
    fs::path src = scratch.path("source");
    // The sizes sit one byte below, at and one byte above the bound, where a wrong comparison
    // would show. The large one, 1,310,723 bytes, takes several pieces and ends three bytes past a
    // multiple of 256 KiB.
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"empty.txt", 0},          {"one.txt", 1},
        {"under.txt", kBound - 1}, {"at.txt", kBound},
        {"over.txt", kBound + 1},  {"large.txt", 5 * 256 * 1024 + 3},
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        WriteFile(src / files[i].first, TextBytes(files[i].second, static_cast<unsigned>(i)));
    WriteFile(src / "noise.bin", RandomBytes(kBound - 5, 7));  // whole, but does not shrink

    for (int level : {0, 1, 6, 9}) {
        // Written with the bound, read back with the bound, with a tiny one (zlib for every
        // entry) and with a large one (libdeflate for every entry).
        std::string archive = scratch.utf8("out" + std::to_string(level) + ".zip");
        AddResult added = AddFolder(Utf8Of(src), archive, level, "");
        ASSERT_TRUE(added.ok) << added.error;
        Directory d = ReadBack(archive);
        for (const auto& e : d.entries) {
            // Level 0 stores everything. At the other levels a file is stored when deflating gains
            // nothing, and then the method in the directory has to say so.
            bool stored = level == 0 || e.name == "noise.bin" || e.size <= 1;  // a byte or none never shrinks
            EXPECT_EQ(e.method, stored ? format::kMethodStored : format::kMethodDeflated) << e.name << " " << level;
        }
        // The reader's bound is changed after the archive has been written. Which way an entry was
        // deflated must not matter to the way it is inflated.
        for (std::uint64_t readerBound : {kBound, std::uint64_t{0}, std::uint64_t{1} << 30}) {
            SetWholeBufferBound(readerBound);
            ArchiveCheck check = VerifyArchive(archive);
            EXPECT_TRUE(check.sound) << "level " << level << " bound " << readerBound << " " << check.entry;
            // Each level and bound unpacks into a new folder. Overwrite is off, so files left by
            // an earlier round would otherwise stand in the way.
            fs::path dest = scratch.path("dest" + std::to_string(level) + "-" + std::to_string(readerBound));
            fs::create_directories(dest);
            ExtractResult result = ExtractAll(archive, Utf8Of(dest), false);
            EXPECT_TRUE(result.ok) << result.error;
            EXPECT_TRUE(result.failed.empty());
            EXPECT_EQ(TreeDifferences(src, dest), "") << "level " << level << " bound " << readerBound;
            // The next level has to write its archive with the usual bound again, not with the
            // last reader's.
            SetWholeBufferBound(kBound);
        }
    }
}

TEST_F(WholeBuffer, LowerLevelsAreLargerAndLevelNineIsSmallest) {
    std::string text = TextBytes(kBound, 3);
    auto size = [&](int level) {
        ByteBuffer out;
        WholeDeflater deflater(level);
        EXPECT_TRUE(deflater.compress(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out));
        // The output is inflated with zlib, so a mistake shared by the project's own deflater and
        // inflater would not go unnoticed.
        EXPECT_EQ(InflateWithZlib(out.data(), out.size(), text.size()), text);
        return out.size();
    };
    std::size_t one = size(1), six = size(6), nine = size(9);
    // Level 6 must be strictly smaller than level 1, while level 9 may tie with level 6.
    EXPECT_GT(one, six);
    EXPECT_GE(six, nine);
}

TEST_F(WholeBuffer, DataThatDoesNotShrinkIsRefused) {
    std::string noise = RandomBytes(10000, 5);
    // The buffer starts with three bytes in it, so the check below proves that a refusal empties
    // it and leaves no old content to be mistaken for output.
    ByteBuffer out{1, 2, 3};
    WholeDeflater deflater(9);
    EXPECT_FALSE(deflater.compress(reinterpret_cast<const unsigned char*>(noise.data()), noise.size(), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(WholeBuffer, InflatesOnlyToTheExactSizeAndRefusesDamage) {
    std::string text = TextBytes(20000, 4);
    ByteBuffer deflated;
    WholeDeflater deflater(6);
    ASSERT_TRUE(deflater.compress(reinterpret_cast<const unsigned char*>(text.data()), text.size(), deflated));
    WholeInflater inflater;
    // One byte more than the text, so that the call asking for text.size() + 1 has room to write.
    std::vector<unsigned char> out(text.size() + 1);
    EXPECT_TRUE(inflater.inflateExact(deflated.data(), deflated.size(), out.data(), text.size()));
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(text.size())), text);
    // A size one byte too small or one too large is refused, as is input cut in half. Success
    // therefore means that the stream produced exactly the number of bytes asked for.
    EXPECT_FALSE(inflater.inflateExact(deflated.data(), deflated.size(), out.data(), text.size() - 1));
    EXPECT_FALSE(inflater.inflateExact(deflated.data(), deflated.size(), out.data(), text.size() + 1));
    EXPECT_FALSE(inflater.inflateExact(deflated.data(), deflated.size() / 2, out.data(), text.size()));
    ByteBuffer damaged = deflated;
    damaged[0] ^= 0x06;  // the first block's type becomes the reserved one
    EXPECT_FALSE(inflater.inflateExact(damaged.data(), damaged.size(), out.data(), text.size()));
}

TEST_F(WholeBuffer, CrcIsZipsCrc32) {
    // CBF43926 is the well-known check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    // Passing the previous result as the first argument continues the sum, so data fed in pieces
    // gives the same value as data fed at once. A new sum starts from 0.
    EXPECT_EQ(Crc32(Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ(Crc32(0, "", 0), 0u);
}

TEST_F(WholeBuffer, EntriesOverTheBoundInEitherSizeAreInflatedInPieces) {
    // The bound itself still counts as whole. Both sizes have to fit: one of them past the bound
    // by a single byte is enough to send the entry the other way, however small the other is.
    EXPECT_TRUE(InflatedWhole(kBound, kBound));
    EXPECT_TRUE(InflatedWhole(0, 2));
    EXPECT_FALSE(InflatedWhole(kBound + 1, 10));
    EXPECT_FALSE(InflatedWhole(10, kBound + 1));
}

}  // namespace
}  // namespace bv::zip
