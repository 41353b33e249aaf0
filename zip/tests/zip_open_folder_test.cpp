// Held folders: the chain makes missing folders, reuses the levels it holds, never enters a
// link, and keeps writing into the folder it checked even when that folder's path changes.
#include "open_folder.h"
#include "test_tree.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace bv::zip {
namespace {

using namespace test;

bool WriteIn(const OpenFolder& folder, const std::string& name, const std::string& content) {
    bool exists = false;
    File file = CreateNewIn(folder, name, exists);
    return file.isOpen() && file.writeAt(0, content.data(), content.size()) && file.close();
}

TEST(HeldFolders, ChainMakesMissingFoldersAndMovesBetweenNeighbours) {
    ScratchFolder scratch;
    OpenFolder base = OpenBaseFolder(scratch.utf8());
    ASSERT_TRUE(base.isOpen());
    FolderChain chain(base);
    struct Step {
        const char* folder;
        const char* file;
    };
    for (const Step& step : {Step{"a/b/c", "1.txt"}, Step{"a/b/d", "2.txt"}, Step{"", "3.txt"}, Step{"a", "4.txt"},
                             Step{"x/y", "5.txt"}}) {
        ASSERT_EQ(chain.enter(step.folder), FolderOpening::Opened) << step.folder;
        ASSERT_TRUE(WriteIn(chain.current(), step.file, step.file)) << step.folder;
    }
    auto tree = ReadTree(scratch.path());
    EXPECT_EQ(tree.size(), 5u);
    EXPECT_EQ(tree["a/b/c/1.txt"], "1.txt");
    EXPECT_EQ(tree["a/b/d/2.txt"], "2.txt");
    EXPECT_EQ(tree["3.txt"], "3.txt");
    EXPECT_EQ(tree["a/4.txt"], "4.txt");
    EXPECT_EQ(tree["x/y/5.txt"], "5.txt");

    // A file where a folder is wanted; a name already taken.
    EXPECT_EQ(chain.enter("3.txt/z"), FolderOpening::Failed);
    EXPECT_FALSE(WriteIn(chain.current(), "3.txt", "again"));
    bool exists = false;
    EXPECT_FALSE(CreateNewIn(base, "3.txt", exists).isOpen());
    EXPECT_TRUE(exists);
    EXPECT_EQ(ReadFile(scratch.path("3.txt")), "3.txt");
}

#ifndef _WIN32
TEST(HeldFolders, LinksAreNeverEntered) {
    ScratchFolder scratch;
    fs::create_directories(scratch.path("dst"));
    fs::create_directories(scratch.path("elsewhere"));
    fs::create_directory_symlink(scratch.path("elsewhere"), scratch.path("dst/sub"));
    fs::create_symlink(scratch.path("elsewhere/target.txt"), scratch.path("dst/file.txt"));
    OpenFolder base = OpenBaseFolder(scratch.utf8("dst"));
    FolderChain chain(base);
    EXPECT_EQ(chain.enter("sub"), FolderOpening::Link);
    EXPECT_EQ(chain.enter("sub/deeper"), FolderOpening::Link);
    bool exists = false;
    EXPECT_FALSE(CreateNewIn(base, "file.txt", exists).isOpen());
    EXPECT_TRUE(exists);
    EXPECT_EQ(KindIn(base, "file.txt"), PathKind::Link);
    EXPECT_TRUE(fs::is_empty(scratch.path("elsewhere")));
}

// The folder is checked once when entered; if it is then swapped for a link, files still go
// into the folder that was checked, never through the link.
TEST(HeldFolders, FolderSwappedForALinkAfterTheCheckIsNotWrittenThrough) {
    ScratchFolder scratch;
    fs::create_directories(scratch.path("dst"));
    fs::create_directories(scratch.path("elsewhere"));
    OpenFolder base = OpenBaseFolder(scratch.utf8("dst"));
    FolderChain chain(base);
    ASSERT_EQ(chain.enter("sub/inner"), FolderOpening::Opened);
    ASSERT_TRUE(WriteIn(chain.current(), "before.txt", "before"));

    fs::rename(scratch.path("dst/sub"), scratch.path("dst/moved"));
    fs::create_directory_symlink(scratch.path("elsewhere"), scratch.path("dst/sub"));
    fs::create_directories(scratch.path("elsewhere/inner"));

    ASSERT_TRUE(WriteIn(chain.current(), "after.txt", "after"));
    ASSERT_EQ(chain.enter("sub/inner"), FolderOpening::Opened);  // still held: nothing to check again
    ASSERT_TRUE(WriteIn(chain.current(), "again.txt", "again"));
    EXPECT_TRUE(MoveReplacingIn(chain.current(), "again.txt", "renamed.txt"));
    EXPECT_EQ(ReadTree(scratch.path("elsewhere")).size(), 0u);
    auto tree = ReadTree(scratch.path("dst/moved"));
    EXPECT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree["inner/after.txt"], "after");
    EXPECT_EQ(tree["inner/renamed.txt"], "again");

    // A chain that enters afresh finds the link and stops there.
    FolderChain fresh(base);
    EXPECT_EQ(fresh.enter("sub/inner"), FolderOpening::Link);
    // Moving to a neighbour and back checks again.
    ASSERT_EQ(chain.enter("other"), FolderOpening::Opened);
    EXPECT_EQ(chain.enter("sub/inner"), FolderOpening::Link);
    EXPECT_EQ(ReadTree(scratch.path("elsewhere")).size(), 0u);
}
#else
// Links cannot be made here: what holds the folder in place is that a held folder cannot be
// renamed or removed by anyone while it is held.
TEST(HeldFolders, HeldFolderCannotBeRenamedOrRemoved) {
    ScratchFolder scratch;
    fs::create_directories(scratch.path("dst"));
    OpenFolder base = OpenBaseFolder(scratch.utf8("dst"));
    {
        FolderChain chain(base);
        ASSERT_EQ(chain.enter("sub/inner"), FolderOpening::Opened);
        EXPECT_FALSE(MoveFileExW(scratch.path("dst/sub").c_str(), scratch.path("dst/moved").c_str(), 0));
        EXPECT_FALSE(MoveFileExW(scratch.path("dst/sub/inner").c_str(), scratch.path("dst/moved").c_str(), 0));
        EXPECT_FALSE(RemoveDirectoryW(scratch.path("dst/sub/inner").c_str()));
        EXPECT_TRUE(fs::is_directory(scratch.path("dst/sub/inner")));
    }
    EXPECT_TRUE(MoveFileExW(scratch.path("dst/sub").c_str(), scratch.path("dst/moved").c_str(), 0));
}
#endif

}  // namespace
}  // namespace bv::zip
