// ZIP64: more than 65535 entries, files and archives past 4 GiB. The large cases write tens
// of GiB and run only with BV_ZIP_LARGE_TESTS=1; the entry count runs natively always
// (under Wine only with that variable, since making 65600 files there takes minutes).
#include "read_back.h"
#include "test_tree.h"
#include "zip_directory.h"
#include "zip_engine.h"
#ifndef _WIN32
#include "interop.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <zlib.h>

namespace bv::zip {
namespace {

using namespace test;

bool LargeTestsWanted() {
    const char* v = std::getenv("BV_ZIP_LARGE_TESTS");
    // Only the exact value 1 turns the large cases on. An unset or empty variable, or any other
    // text, leaves them off.
    return v && std::string(v) == "1";
}

std::uint32_t CrcOfFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The file is read 1 MiB at a time, so a 5 GiB file does not have to fit in memory.
    std::vector<char> buffer(1 << 20);
    uLong crc = crc32(0, nullptr, 0);
    // The last read usually comes up short and sets the stream's fail state, but gcount still
    // tells how much arrived and those bytes are added before the loop ends. A final read of
    // nothing leaves the sum as it is.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(in.gcount()));
    }
    return static_cast<std::uint32_t>(crc);
}

TEST(Zip64, MoreThan65535Entries) {
#ifdef _WIN32
    if (!LargeTestsWanted()) GTEST_SKIP() << "set BV_ZIP_LARGE_TESTS=1";
#endif
    ScratchFolder scratch;
    // Just above 65535, the most that the 16-bit entry count of the classic end record can hold.
    const int count = 65600;
    for (int i = 0; i < count; ++i) {
        // A thousand files to a folder, from d0 to d65. The last folder gets the 600 files from
        // f65000 to f65599.
        fs::path folder = scratch.path("src") / ("d" + std::to_string(i / 1000));
        if (i % 1000 == 0) fs::create_directories(folder);
        // Each file holds its own number, so a mix-up of entries would show in the content. The
        // last file is read back at the end.
        std::ofstream(folder / ("f" + std::to_string(i) + ".txt")) << i;
    }
    std::string archive = scratch.utf8("many.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, 9, "many");
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_EQ(added.filesAdded, count);
    EXPECT_EQ(ReadBack(archive).entries.size(), static_cast<std::size_t>(count));
#ifndef _WIN32
    // Other tools have to accept the archive as well, or writer and reader could agree on the same
    // mistake. Python's testzip returns None when it finds no bad entry.
    ToolRun python = RunTool("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                             "print(len(z.infolist()), z.testzip())\" " + Quoted(archive));
    EXPECT_EQ(python.output, std::to_string(count) + " None\n");
    ToolRun unzip = RunTool("unzip -tq " + Quoted(archive));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.substr(0, 2000);
#endif
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, count);
    EXPECT_EQ(ReadFile(scratch.path("dst/d65/f65599.txt")), "65599");
}

// A 5 GiB file, mostly a hole with a few marks, round trip at level 0 (the archive itself
// passes 4 GiB, so offsets and the directory need ZIP64 too) and at level 6.
class LargeFile : public ::testing::TestWithParam<int> {};

TEST_P(LargeFile, FiveGiBRoundTrip) {
    if (!LargeTestsWanted()) GTEST_SKIP() << "set BV_ZIP_LARGE_TESTS=1";
    ScratchFolder scratch;
    const std::uint64_t size = 5ull << 30;
    fs::path big = scratch.path("src/big.bin");
    WriteFile(scratch.path("src/small.txt"), "after the big one");
    {
        // The surrounding block closes the stream, so everything is on disk before the size and
        // checksum are taken.
        std::ofstream out(big, std::ios::binary);
        // The second mark straddles the 32-bit limit, with 3 bytes before 4 GiB and 97 after it.
        // The third ends exactly at 5 GiB and so gives the file its full size.
        for (std::uint64_t at : {std::uint64_t{0}, std::uint64_t{(4ull << 30) - 3}, std::uint64_t{size - 100}}) {
            out.seekp(static_cast<std::streamoff>(at));
            // The position serves as the seed, so the three marks differ and one written in the
            // place of another changes the checksum.
            std::string mark = RandomBytes(100, static_cast<unsigned>(at));
            out.write(mark.data(), 100);
        }
    }
    ASSERT_EQ(fs::file_size(big), size);
    const std::uint32_t crc = CrcOfFile(big);

    std::string archive = scratch.utf8("big.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, GetParam(), "");
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_EQ(added.filesAdded, 2);
    Directory d = ReadBack(archive);
    ASSERT_EQ(d.entries.size(), 2u);
    // The entry is looked up by name, so the test does not depend on the order in which the two
    // files were stored.
    for (const auto& e : d.entries)
        if (e.name == "big.bin") {
            EXPECT_EQ(e.size, size);
            EXPECT_EQ(e.crc, crc);
        }
#ifndef _WIN32
    ToolRun unzip = RunTool("unzip -tq " + Quoted(archive));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    ToolRun python = RunTool("python3 -c \"import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())\" " +
                             Quoted(archive));
    EXPECT_EQ(python.output, "None\n");
#endif
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false);
    EXPECT_EQ(r.extracted, 2);
    EXPECT_TRUE(r.failed.empty());
    // Size and checksum are compared instead of the content, because the file is too large to be
    // held in memory as a string.
    EXPECT_EQ(fs::file_size(scratch.path("dst/big.bin")), size);
    EXPECT_EQ(CrcOfFile(scratch.path("dst/big.bin")), crc);
    EXPECT_EQ(ReadFile(scratch.path("dst/small.txt")), "after the big one");
}

INSTANTIATE_TEST_SUITE_P(Levels, LargeFile, ::testing::Values(0, 6));

}  // namespace
}  // namespace bv::zip
