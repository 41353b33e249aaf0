// Files that do not hold still or do not fit a zip entry: a log that grows while it is being
// archived, a name longer than an entry can hold. Native only (reference tools, POSIX calls).
#include "interop.h"
#include "test_tree.h"
#include "zip_directory.h"
#include "tree_walk.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace bv::zip {
namespace {

using namespace test;

const DirectoryEntry* Find(const Directory& d, const std::string& name) {
    for (const auto& e : d.entries)
        if (e.name == name) return &e;
    return nullptr;
}

void Append(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The log is appended to once the walk has listed it (progress moves only after the walk)
// and on every later pump, while the large file before it is still being compressed (the
// reader runs at most a few pieces ahead of the writer). Each
// piece read must be a full one: one-byte pieces after the listed size would each be deflated
// on their own and make the entry larger than the text it holds.
TEST(GrowingFile, IsArchivedInFullPiecesWithWhatWasThereWhenReadStarted) {
    ScratchFolder scratch;
    // The walk goes in the folder's own order: the file it meets first gets the large content.
    WriteFile(scratch.path("src/one.txt"), "");
    WriteFile(scratch.path("src/two.txt"), "");
    std::vector<std::string> order;
    ForEachFile(scratch.utf8("src"), [&](const WalkItem& item) {
        order.push_back(item.relative);
        return true;
    });
    ASSERT_EQ(order.size(), 2u);
    const std::string logName = order[1];
    const fs::path log = scratch.path("src/" + logName);
    WriteFile(scratch.path("src/" + order[0]), RandomBytes(16 * 1024 * 1024, 1));
    const std::string original = TextBytes(64 * 1024, 2);
    WriteFile(log, original);
    const std::string line = TextBytes(4096, 3);

    bool grown = false;
    int moreLines = 64;
    Callbacks callbacks;
    callbacks.progress = [&](int percent) {
        if (percent < 1 || grown) return;
        for (int i = 0; i < 8; ++i) Append(log, line);
        grown = true;
    };
    callbacks.pump = [&] {
        if (grown && moreLines-- > 0) Append(log, line);
    };
    const std::string archive = scratch.utf8("growing.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, 6, "", callbacks, 1);
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_TRUE(grown);
    EXPECT_EQ(added.filesAdded, 2);

    ToolRun unzip = RunTool("unzip -t " + Quoted(archive));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    ToolRun python = PythonListing(archive);
    EXPECT_NE(python.output.find("testzip\tNone"), std::string::npos) << python.output;

    Directory directory;
    std::string error;
    File file = OpenForReading(archive);
    ASSERT_TRUE(ReadDirectory(file, directory, error)) << error;
    const DirectoryEntry* entry = Find(directory, logName);
    ASSERT_NE(entry, nullptr);
    EXPECT_GE(entry->size, original.size());
    EXPECT_LT(entry->compressedSize, entry->size / 2);  // text compresses well in full pieces

    // What was stored is the start of the log as it is now.
    fs::create_directories(scratch.path("dst"));
    ExtractResult extracted = ExtractAll(archive, scratch.utf8("dst"), false);
    ASSERT_TRUE(extracted.ok) << extracted.error;
    const std::string restored = ReadFile(scratch.path("dst/" + logName));
    EXPECT_EQ(restored.size(), entry->size);
    EXPECT_EQ(ReadFile(log).compare(0, restored.size(), restored), 0);
}

}  // namespace
}  // namespace bv::zip
