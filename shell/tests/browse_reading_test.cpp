// The browse window's reading on its worker: the index first, then each archive's directory as
// a part of the saved tree, posted to the window's thread as they come; stopped, it posts no more.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/tests/scratch_folder.h"
#include "shell/browse_reading.h"
#include "win/text.h"
#include "zip/zip_engine.h"

namespace {

constexpr UINT kParts = WM_APP + 7;

// A set of two saved folders (the second archive missing) and one key.
struct TwoFolderSet {
    bv::test::ScratchFolder source{"bv browse source"};
    bv::test::ScratchFolder set{"bv browse set"};
    std::string index;
    TwoFolderSet() {
        bv::test::WriteFileBytes(source.path() + "a.txt", "a");
        CreateDirectoryW(bv::Widen(source.path() + "sous").c_str(), nullptr);
        bv::test::WriteFileBytes(source.path() + "sous\\b.txt", "bb");
        auto added = bv::zip::AddFolder(source.path(), set.path() + "S-10.zip", 6, "");
        EXPECT_TRUE(added.ok) << added.error;
        index = set.path() + "S-1.ini";
        bv::test::WriteFileBytes(index, "[Dirs]\r\nS-10=C:\\Un\\\r\nS-11=D:\\Deux\\\r\n\r\n[Keys]\r\nS-12=HKEY_CURRENT_USER\\Software\\X\r\n\r\n"
                                        "[General]\r\nName=S\r\nDate=01/01/2026\r\n");
    }
};

HWND MessageWindow() { return CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }

TEST(BrowseReading, PartsComeInOrderOnTheWindowsThread) {
    TwoFolderSet made;
    HWND window = MessageWindow();
    ASSERT_TRUE(window);
    auto reading = bv::StartBrowseReading(made.index, window, kParts);
    std::vector<bv::BrowsePart> parts;
    const DWORD deadline = GetTickCount() + 20000;
    while ((parts.empty() || !parts.back().last) && GetTickCount() < deadline) {
        MSG msg;
        if (!PeekMessageW(&msg, window, kParts, kParts, PM_REMOVE)) {
            Sleep(5);
            continue;
        }
        for (bv::BrowsePart& part : bv::TakeBrowseParts(*reading)) parts.push_back(std::move(part));
    }
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].archive, -1);
    EXPECT_TRUE(parts[0].set.indexFound);
    ASSERT_EQ(parts[0].set.folders.size(), 2u);
    ASSERT_EQ(parts[0].set.keys.size(), 1u);
    EXPECT_EQ(parts[1].archive, 0);
    EXPECT_FALSE(parts[1].unreadable);
    ASSERT_EQ(parts[1].tree.Roots().size(), 1u);
    EXPECT_EQ(parts[1].tree[parts[1].tree.Roots()[0]].name, "C:\\Un\\");
    EXPECT_EQ(parts[1].tree.Count(), 4);  // the root, a.txt, sous, b.txt
    EXPECT_EQ(parts[2].archive, 1);
    EXPECT_TRUE(parts[2].unreadable);
    EXPECT_EQ(parts[2].tree.Count(), 1);
    EXPECT_FALSE(parts[1].last);
    EXPECT_TRUE(parts[2].last);
    DestroyWindow(window);
}

TEST(BrowseReading, StoppedItPostsNothingMore) {
    TwoFolderSet made;
    HWND window = MessageWindow();
    ASSERT_TRUE(window);
    auto reading = bv::StartBrowseReading(made.index, window, kParts);
    bv::StopBrowseReading(*reading);
    Sleep(500);
    MSG msg;
    int posted = 0;
    while (PeekMessageW(&msg, window, kParts, kParts, PM_REMOVE)) ++posted;
    EXPECT_LE(posted, 1);  // at most the one it may have posted before the stop
    EXPECT_TRUE(bv::TakeBrowseParts(*reading).empty());
    DestroyWindow(window);
}

}  // namespace
