/*
 * Runs skin changes on a test window and checks the outcome from outside: the name of the skin in
 * force, the files left in the folder and the state of the glass frame. Each test works in a
 * folder of its own name, so tests do not see one another's files. Failures are provoked with a
 * file held open, an index outside the list, and a damaged or missing skin file. The last test
 * takes the skin off while a control is still handling a message.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/glass_frame.h"
#include "skin/skin_apply.h"
#include "skin/skin_engine.h"
#include "test_window.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv::skin {
namespace {

using test::FreshFolder;
using test::TestWindow;

// `folder` must end with a separator, since the pattern is appended directly. Directories are left
// out, which also drops "." and "..". A search that cannot start gives an empty list, just like an
// empty folder.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((Widen(folder) + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Narrow(fd.cFileName));
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return names;
}

// No skin counts as "Normal", so the result can be compared with `kSkinNames` at index 0 too.
std::string NameInForce(HWND window) {
    const Skin* skin = SkinOf(window);
    return skin ? skin->name : "Normal";
}

// Holds a file open the way another program would: it cannot be deleted meanwhile.
UniqueFile HoldOpen(const std::string& path) {
    // Leaving out FILE_SHARE_DELETE is what blocks deletion. The file is created if it does not
    // exist, and the hold ends when the returned object is destroyed.
    return UniqueFile(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(SkinApply, ResourcesHoldTheSkinsOfTheListInOrder) {
    const std::string folder = FreshFolder("bv-skin-resources");
    // Starts at 1 because index 0 is the system's own look, with no skin to load.
    for (int i = 1; i < static_cast<int>(kSkinNames.size()); ++i) {
        const std::string path = SkinFilePath(i, folder);
        EXPECT_EQ(path, folder + "skin" + std::to_string(i) + ".skn");
        ASSERT_TRUE(ExtractSkinResource(i, path)) << i;
        const auto skin = LoadSkinFile(path);
        ASSERT_TRUE(skin) << i;
        EXPECT_EQ(skin->name, kSkinNames[i]);
        DeleteFileW(Widen(path).c_str());
    }
    EXPECT_FALSE(ExtractSkinResource(9, SkinFilePath(9, folder)));
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(SkinApply, EveryChangeAppliesTheSkinAndLeavesNoFile) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-apply");
    // The order covers one skin after another (3, 1), skin to normal (5, 0) and back (0, 3), and
    // the same choice twice for a skin (3, 3) and for normal (0, 0).
    for (int index : {3, 1, 2, 4, 5, 0, 3, 3, 0, 0}) {
        ASSERT_TRUE(ApplySkin(w.top, index, folder)) << index;
        EXPECT_EQ(NameInForce(w.top), kSkinNames[index]);
        // `front()` would be invalid on an empty list, but the message is evaluated only when the
        // check fails, and then there is at least one name.
        EXPECT_TRUE(FilesIn(folder).empty()) << "after skin " << index << ": " << FilesIn(folder).front();
    }
}

TEST(SkinApply, AFileThatCannotBeReplacedFailsAndKeepsTheSkin) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-locked");
    ASSERT_TRUE(ApplySkin(w.top, 3, folder));
    {
        // Occupies the very path that skin 4 is about to use. The inner block closes the handle
        // before the second try, which must succeed despite the file left there.
        UniqueFile held = HoldOpen(SkinFilePath(4, folder));
        ASSERT_TRUE(held);
        EXPECT_FALSE(ApplySkin(w.top, 4, folder));
        EXPECT_EQ(NameInForce(w.top), "Green purple");
    }
    ASSERT_TRUE(ApplySkin(w.top, 4, folder));
    EXPECT_EQ(NameInForce(w.top), "Vista");
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(SkinApply, OutOfRangeIndexFailsAndKeepsTheSkin) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-range");
    ASSERT_TRUE(ApplySkin(w.top, 2, folder));
    // The list runs from 0 to 5, so 6 and -1 are the nearest values outside it.
    EXPECT_FALSE(ApplySkin(w.top, 6, folder));
    EXPECT_FALSE(ApplySkin(w.top, -1, folder));
    EXPECT_EQ(NameInForce(w.top), "MSN");
}

TEST(SkinApply, SkinFileFromTheUpdaterHandoff) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-file");
    const std::string path = SkinFilePath(5, folder);
    ASSERT_TRUE(ExtractSkinResource(5, path));
    EXPECT_TRUE(ApplySkinFile(w.top, path));
    EXPECT_EQ(NameInForce(w.top), "Office 2003");
    EXPECT_EQ(FilesIn(folder).size(), 1u);  // the caller deletes it

    // A damaged or missing file leaves the skin in force.
    {
        // Opened without sharing, so the block must close it before ApplySkinFile reads the path;
        // otherwise the call would fail for the wrong reason.
        UniqueFile out(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        // The 27 bytes are 17 for the first line and 10 for the second, without the closing zero.
        WriteFile(out.get(), "BrimvaultSkin 1\r\nname = x\r\n", 27, &written, nullptr);
    }
    EXPECT_FALSE(ApplySkinFile(w.top, path));
    EXPECT_FALSE(ApplySkinFile(w.top, folder + "missing.skn"));
    EXPECT_EQ(NameInForce(w.top), "Office 2003");
    DeleteFileW(Widen(path).c_str());
}

TEST(GlassFrame, OnExactlyWhileNormalIsSelected) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-glass");
    // Before any choice the margin reads -1, which differs from the 0 that a skin leaves.
    EXPECT_EQ(GlassFrameMargin(w.top), -1);
    for (int index : {3, 0, 1, 2, 0, 4, 5, 0, 0, 3}) {
        ASSERT_TRUE(SelectSkin(w.top, index, folder));
        EXPECT_EQ(GlassFrameOn(w.top), index == 0) << index;
        EXPECT_EQ(GlassFrameMargin(w.top), index == 0 ? kGlassMargin : 0) << index;
        EXPECT_EQ(NameInForce(w.top), kSkinNames[index]);
    }
    EXPECT_EQ(SetGlassFrame(w.top, true), S_OK);
}

TEST(GlassFrame, FailedChangeFromNormalShowsNeitherSkinNorFrame) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-glass-fail");
    ASSERT_TRUE(SelectSkin(w.top, 0, folder));
    UniqueFile held = HoldOpen(SkinFilePath(2, folder));
    ASSERT_TRUE(held);
    // Unlike a failed ApplySkin, which keeps the earlier skin, a failed change away from normal
    // has already lost the frame and gains no skin.
    EXPECT_FALSE(SelectSkin(w.top, 2, folder));
    EXPECT_FALSE(GlassFrameOn(w.top));
    EXPECT_EQ(SkinOf(w.top), nullptr);
}

}  // namespace
}  // namespace bv::skin

namespace bv::skin {
namespace {

// The skin list's handler runs inside the combo box's and its page's own messages.
LRESULT CALLBACK ChangeToNormalOnSelection(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR top) {
    // A combo box sends this notice to its parent, so the page is the window to subclass. The
    // top-level window arrives as the reference data.
    if (m == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
        ApplySkin(reinterpret_cast<HWND>(top), 0, "");
        return 0;
    }
    return DefSubclassProc(w, m, wp, lp);
}

TEST(SkinApply, TakingTheSkinOffFromInsideAControlMessage) {
    test::TestWindow w;
    SendMessageW(w.combo, CB_ADDSTRING, 0, LPARAM(L"Normal"));
    SendMessageW(w.combo, CB_SETCURSEL, 0, 0);
    // Set before the skin is applied, so any subclass the engine adds to the page later is called
    // first and is still on the stack when the handler takes the skin off.
    SetWindowSubclass(w.page, ChangeToNormalOnSelection, 7, reinterpret_cast<DWORD_PTR>(w.top));
    ASSERT_TRUE(ApplySkin(w.top, 4, test::FreshFolder("bv-skin-inside")));
    SetFocus(w.combo);
    // The key moves the selection from 0 to 1, and the combo box notifies the page before its own
    // key handling returns. The skin's data must therefore outlast the DetachSkin-like change made
    // inside; the next checks show that the skin is gone and the selection still went through.
    SendMessageW(w.combo, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SkinOf(w.top), nullptr);
    EXPECT_EQ(SendMessageW(w.combo, CB_GETCURSEL, 0, 0), 1);
    // The windows go on working with the system's look.
    SendMessageW(w.combo, WM_KEYDOWN, VK_UP, 0);
    RemoveWindowSubclass(w.page, ChangeToNormalOnSelection, 7);
}

}  // namespace
}  // namespace bv::skin
