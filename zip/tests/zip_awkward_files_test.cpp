// Files that do not hold still or do not fit a zip entry: a log that grows while it is being
// archived, a name longer than an entry can hold. Native only (reference tools, POSIX calls).
#include "interop.h"
#include "test_tree.h"
#include "zip_directory.h"
#include "tree_walk.h"
#include "zip_engine.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Below `parent` (an open folder): `levels` nested folders of 255-byte names, the longest a
// level may have here, then a file. Made level by level, since the whole path is longer than
// the kernel takes in one call. Returns the file's path relative to `parent`.
std::string MakeDeepFile(int parent, int levels, const std::string& fileName, const std::string& content) {
    int dir = ::dup(parent);
    std::string relative;
    for (int i = 0; i < levels && dir >= 0; ++i) {
        const std::string name = std::string(251, static_cast<char>('a' + i % 26)) + std::to_string(1000 + i);
        ::mkdirat(dir, name.c_str(), 0777);  // may exist: the trees share their first levels
        int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = next;
        relative += name + "/";
    }
    EXPECT_GE(dir, 0);
    int fd = ::openat(dir, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
    ::close(dir);
    return relative + fileName;
}

// Removes `name` below `parent` with everything in it, level by level.
void RemoveDeep(int parent, const char* name) {
    if (::unlinkat(parent, name, 0) == 0) return;
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (DIR* d = ::fdopendir(fd)) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") RemoveDeep(fd, e->d_name);
        ::closedir(d);
    } else {
        ::close(fd);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A zip entry's name has a 16-bit length: a file whose path below the saved folder is longer
// than 65,535 bytes of UTF-8 is left out and reported, like a file that cannot be read; the
// archive stays sound and keeps the other files, one of them just under the limit.
TEST(LongName, FileWhoseNameCannotFitAnEntryIsLeftOut) {
    ScratchFolder scratch;
    WriteFile(scratch.path("src/top.txt"), "top");
    int src = ::open(scratch.path("src").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(src, 0);
    const std::string fits = MakeDeepFile(src, 255, "fits.txt", "just under the limit");
    const std::string tooLong = MakeDeepFile(src, 257, "deep.txt", "too deep");
    struct Cleanup {  // the scratch folder's own removal takes whole paths
        int src;
        std::string first;
        ~Cleanup() {
            RemoveDeep(src, first.c_str());
            ::close(src);
        }
    } cleanup{src, fits.substr(0, fits.find('/'))};
    ASSERT_LE(fits.size(), 65535u);
    ASSERT_GT(tooLong.size(), 65535u);

    const std::string archive = scratch.utf8("long.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, 6, "");
    EXPECT_TRUE(added.ok) << added.error;
    EXPECT_EQ(added.filesAdded, 2);
    ASSERT_EQ(added.leftOut.size(), 1u);
    EXPECT_EQ(added.leftOut[0], tooLong);

    Directory directory;
    std::string error;
    File file = OpenForReading(archive);
    ASSERT_TRUE(ReadDirectory(file, directory, error)) << error;
    EXPECT_NE(Find(directory, "top.txt"), nullptr);
    EXPECT_NE(Find(directory, fits), nullptr);
    ToolRun python = PythonListing(archive);
    EXPECT_NE(python.output.find("testzip\tNone"), std::string::npos) << python.output.substr(0, 2000);
}

}  // namespace
}  // namespace bv::zip
