// The shell's folder browser: its two option sets, its start folder, and one real opening.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <thread>

#include "shell/pick_folder.h"
#include "engine/tests/scratch_folder.h"
#include "shell/tests/window_test_support.h"
#include "win/text.h"

namespace bv::test {
namespace {

TEST(PickFolder, OptionSets) {
    UINT plain = BrowseFlagsOf(PickFolderOptions::Plain);
    UINT withEdit = BrowseFlagsOf(PickFolderOptions::NewFolderAndEdit);
    for (UINT flags : {plain, withEdit}) {
        EXPECT_TRUE(flags & BIF_NEWDIALOGSTYLE);
        EXPECT_TRUE(flags & BIF_RETURNONLYFSDIRS);
    }
    EXPECT_TRUE(plain & BIF_NONEWFOLDERBUTTON);
    EXPECT_FALSE(plain & BIF_EDITBOX);
    EXPECT_FALSE(withEdit & BIF_NONEWFOLDERBUTTON);
    EXPECT_TRUE(withEdit & BIF_EDITBOX);
}

TEST(PickFolder, StartsAtTheEditBoxFolderWhenItExists) {
    ScratchFolder folder("bv pick");
    EXPECT_EQ(StartFolderFor(folder.path()), folder.path());
    EXPECT_EQ(StartFolderFor(folder.path() + "Absent"), "");
    EXPECT_EQ(StartFolderFor(""), "");
}

// The browser of this process: a visible dialog that is not one of the program's boxes.
struct BrowserSearch {
    HWND owner, found;
};

// A window procedure's calling convention (CALLBACK): a lambda would be the compiler's default,
// which the i686 build cannot pass as WNDENUMPROC.
BOOL CALLBACK IsTheBrowser(HWND window, LPARAM data) {
    auto* s = reinterpret_cast<BrowserSearch*>(data);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (IsWindowVisible(window) && std::wstring(className) == L"#32770" && GetWindow(window, GW_OWNER) == s->owner) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindBrowser(HWND owner) {
    BrowserSearch search{owner, nullptr};
    EnumWindows(IsTheBrowser, LPARAM(&search));
    return search.found;
}

// Text of the tree line the browser has selected.
std::string SelectedLine(HWND browser) {
    HWND tree = FindWindowExW(browser, nullptr, WC_TREEVIEWW, nullptr);
    for (HWND child = FindWindowExW(browser, nullptr, nullptr, nullptr); !tree && child;
         child = FindWindowExW(browser, child, nullptr, nullptr))
        tree = FindWindowExW(child, nullptr, WC_TREEVIEWW, nullptr);
    if (!tree) return {};
    auto item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    wchar_t text[MAX_PATH] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    if (!item || !SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&tv))) return {};
    return Narrow(text);
}

// The browser moves to its start folder while it opens; give it time to arrive there. False
// when it never does (Wine's browser now and then stays on the desktop, whatever it was asked).
bool WaitForSelection(HWND browser, const std::string& line) {
    for (int i = 0; i < 1000; ++i) {
        if (SelectedLine(browser) == line) return true;
        Sleep(10);
    }
    return false;
}

// Opens the browser for real: confirming takes the start folder, cancelling changes nothing.
TEST(PickFolder, ConfirmTakesTheFolderAndCancelKeepsTheText) {
    // Near the top of a drive: Wine's browser does not always open its way down to deeper folders.
    const std::string parent = "C:\\bv pick " + std::to_string(GetCurrentProcessId());
    const std::string start = parent + "\\Depart";
    CreateDirectoryW(Widen(parent).c_str(), nullptr);
    CreateDirectoryW(Widen(start).c_str(), nullptr);
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 80, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", Widen(start).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 380, 20, owner, nullptr, nullptr, nullptr);

    const struct {
        int button;
        PickFolderOptions options;
    } runs[] = {{IDOK, PickFolderOptions::Plain}, {IDCANCEL, PickFolderOptions::NewFolderAndEdit}};
    for (const auto& run : runs) {
        const int button = run.button;
        std::atomic<bool> seen{false}, arrived{false};
        bool chosen = false;
        // A browser that never reaches its start folder is cancelled and opened again.
        for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
            SetWindowTextW(edit, Widen(start).c_str());
            seen = false;
            std::thread presser([&] {
                for (int i = 0; i < 3000 && !seen; ++i) {
                    if (HWND browser = FindBrowser(owner)) {
                        arrived = WaitForSelection(browser, "Depart");
                        seen = true;
                        const int press = arrived ? button : IDCANCEL;
                        if (arrived && button == IDCANCEL) SetWindowTextW(edit, L"changed while open");  // must survive cancel
                        PostMessageW(browser, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), LPARAM(GetDlgItem(browser, press)));
                    }
                    Sleep(10);
                }
            });
            chosen = PickFolder("Choisissez un dossier à sauvegarder", edit, run.options);
            presser.join();
            ASSERT_TRUE(seen) << "the browser did not open";
        }
        ASSERT_TRUE(arrived) << "the browser never showed its start folder";
        if (button == IDOK) {
            EXPECT_TRUE(chosen);
            EXPECT_EQ(WindowText(edit), start);
        } else {
            EXPECT_FALSE(chosen);
            EXPECT_EQ(WindowText(edit), "changed while open");
        }
    }
    DestroyWindow(owner);
    RemoveDirectoryW(Widen(start).c_str());
    RemoveDirectoryW(Widen(parent).c_str());
}

}  // namespace
}  // namespace bv::test
