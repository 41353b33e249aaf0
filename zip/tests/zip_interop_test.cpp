// Archives written by the engine as the reference tools see them.
#include "interop.h"
#include "test_tree.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <functional>

namespace bv::zip {
namespace {

using namespace test;

// Checks the zip engine against other programs in both directions, always with the same mixed tree
// of ten files and one empty folder. Archives made by AddFolder go to unzip, 7z and Python, whose
// exit codes and printed text are examined. Archives made by Info-ZIP, 7z and Python go to
// ExtractAll, and the extracted tree is compared with the source. The command-line tools must be
// installed, since each step runs them through a shell.
const std::string kComment = "Cr\xC3\xA9\xC3\xA9 avec Brimvault";
// A hex escape swallows every hex digit that follows it, so the character after each escaped
// sequence must not be 0-9 or a-f, as with the "t", "/" and "v" here.
const std::string kUtf8Name = "\xC3\xA9t\xC3\xA9/na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC.txt";

// The ten files created here are what the counts of 10 in the tests refer to; adding one means
// changing those counts and the expected listing.
void MakeMixedTree(const fs::path& src) {
    WriteFile(src / "readme.txt", TextBytes(50000, 1));
    WriteFile(src / "empty.dat", "");
    WriteFile(src / ".hidden", "hidden");
    WriteFile(src / "media" / "photo.jpg", RandomBytes(40000, 2));
    WriteFile(src / "media" / "song.MP3", RandomBytes(30000, 3));
    WriteFile(src / "media" / "packed.7z", TextBytes(20000, 4));  // 7z is not in the store list
    WriteFile(src / "media" / "packed.7zp", TextBytes(20000, 5));
    // 5 * 1024 * 1024 + 3 = 5242883, the size expected in the Python listing.
    WriteFile(src / "big" / "log.txt", TextBytes(5 * 1024 * 1024 + 3, 6));
    WriteFile(src / "big" / "noise.bin", RandomBytes(1024 * 1024, 7));
    WriteFile(src / U8(kUtf8Name), "utf8");
    fs::create_directories(src / "empty-folder");
}

class Interop : public ::testing::TestWithParam<int> {};

TEST_P(Interop, ReferenceToolsAcceptTheArchive) {
    ScratchFolder scratch;
    MakeMixedTree(scratch.path("src"));
    const int level = GetParam();
    std::string archive = scratch.utf8("mixed.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, level, kComment);
    ASSERT_TRUE(added.ok) << added.error;
    ASSERT_EQ(added.filesAdded, 10);

    ToolRun unzip = RunTool("unzip -t " + Quoted(archive));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;

    ToolRun sevenZip = RunTool("7z t " + Quoted(archive));
    EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.output;
    EXPECT_NE(sevenZip.output.find("Everything is Ok"), std::string::npos) << sevenZip.output;

    ToolRun python = PythonListing(archive);
    ASSERT_EQ(python.exitCode, 0) << python.output;
    // Method 0 is stored and 8 is deflate, so level 0 expects 0 for every file.
    const int deflated = level == 0 ? 0 : 8;
    // Each line holds name, method and original size. The random noise.bin is expected as deflated
    // at levels 1 and 9 while photo.jpg is stored, so the extension decides and not how well the
    // data shrinks. song.MP3 shows that case does not matter.
    const std::string expected[] = {
        "readme.txt\t" + std::to_string(deflated) + "\t50000\n",
        // Files too small to shrink are stored, as Info-ZIP does.
        "empty.dat\t0\t0\n",
        ".hidden\t0\t6\n",
        "media/photo.jpg\t0\t40000\n",
        "media/song.MP3\t0\t30000\n",
        "media/packed.7z\t" + std::to_string(deflated) + "\t20000\n",
        "media/packed.7zp\t0\t20000\n",
        "big/log.txt\t" + std::to_string(deflated) + "\t5242883\n",
        "big/noise.bin\t" + std::to_string(deflated) + "\t1048576\n",
        kUtf8Name + "\t0\t4\n",
        "comment\t" + kComment + "\n",
        "testzip\tNone\n",
    };
    // Searches for each line anywhere in the output, so the order of entries in the archive is
    // free.
    for (const auto& line : expected) EXPECT_NE(python.output.find(line), std::string::npos) << line << python.output;
    // Folders get no entry of their own, so an empty one leaves no trace in the archive.
    EXPECT_EQ(python.output.find("empty-folder"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, Interop, ::testing::Values(0, 1, 9));

TEST(Interop, EngineExtractsWhatInfoZipWrote) {
    ScratchFolder scratch;
    MakeMixedTree(scratch.path("src"));
    std::string archive = scratch.utf8("infozip.zip");
    // Changing into src first makes the stored names relative to it, which the tree comparison
    // below depends on.
    ToolRun zip = RunTool("cd " + Quoted(scratch.utf8("src")) + " && zip -r -q -9 " + Quoted(archive) + " .");
    ASSERT_EQ(zip.exitCode, 0) << zip.output;
    fs::create_directories(scratch.path("dst"));
    ExtractResult r = ExtractAll(archive, scratch.utf8("dst"), false);
    ASSERT_TRUE(r.ok) << r.error;
    // zip -r also writes folder entries, which are not counted as extracted.
    EXPECT_EQ(r.extracted, 10);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(TreeDifferences(scratch.path("dst"), scratch.path("src")), "");
}

// Other writers lay out their headers in their own ways (data descriptors after the data,
// ZIP64 fields in local headers, sizes only in the central directory): the reader's checks of
// local headers against the central directory must accept them all.
TEST(Interop, EngineExtractsWhatOtherWritersWrote) {
    ScratchFolder scratch;
    MakeMixedTree(scratch.path("src"));
    const std::string src = Quoted(scratch.utf8("src"));
    // Stream offers neither tell nor seek, so zipfile cannot go back to fill in the local header
    // and puts sizes and CRC after the data. The zip64 mode forces ZIP64 fields even for small
    // files.
    const char* python =
        "import os, sys, zipfile\n"
        "class Stream:\n"
        "    def __init__(self, f): self.f = f\n"
        "    def write(self, b): return self.f.write(b)\n"
        "    def flush(self): self.f.flush()\n"
        "mode = sys.argv[3]\n"
        "out = open(sys.argv[2], 'wb')\n"
        "with zipfile.ZipFile(Stream(out) if mode == 'stream' else out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for top, dirs, files in os.walk(sys.argv[1]):\n"
        "        for name in files:\n"
        "            path = os.path.join(top, name)\n"
        "            with open(path, 'rb') as f, z.open(os.path.relpath(path, sys.argv[1]), 'w', force_zip64=(mode == 'zip64')) as e:\n"
        "                e.write(f.read())\n";
    // The shell receives the script inside double quotes, so it must not contain double quotes,
    // dollar signs, backticks or backslashes.
    auto py = [&](const std::string& archive, const char* mode) {
        return "python3 -c \"" + std::string(python) + "\" " + src + " " + Quoted(archive) + " " + mode;
    };
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> command;
    } writers[] = {
        {"Info-ZIP zip to a pipe", [&](const std::string& a) { return "cd " + src + " && zip -r -q - . | cat > " + Quoted(a); }},
        {"Info-ZIP zip, stored", [&](const std::string& a) { return "cd " + src + " && zip -r -q -0 " + Quoted(a) + " ."; }},
        {"7z", [&](const std::string& a) { return "cd " + src + " && 7z a -tzip -bd " + Quoted(a) + " . >/dev/null"; }},
        {"python zipfile", [&](const std::string& a) { return py(a, "file"); }},
        {"python zipfile, ZIP64 everywhere", [&](const std::string& a) { return py(a, "zip64"); }},
        {"python zipfile to a stream", [&](const std::string& a) { return py(a, "stream"); }},
    };
    int n = 0;
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        const std::string archive = scratch.utf8("w" + std::to_string(n) + ".zip");
        // The number goes up only after both names are built, so w0.zip belongs to dst0, and no
        // writer's output can hide a file missing from another's.
        const std::string target = "dst" + std::to_string(n++);
        ToolRun made = RunTool(writer.command(archive));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        fs::create_directories(scratch.path(target));
        ExtractResult r = ExtractAll(archive, scratch.utf8(target), false);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.extracted, 10);
        EXPECT_TRUE(r.failed.empty());
        EXPECT_EQ(TreeDifferences(scratch.path(target), scratch.path("src")), "");
    }
}

}  // namespace
}  // namespace bv::zip
