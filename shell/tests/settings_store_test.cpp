// The settings file: restored at show, written at close, through real main windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/tests/scratch_folder.h"
#include "shell/language_option.h"
#include "shell/list_lines.h"
#include "shell/resource.h"
#include "shell/settings_store.h"
#include "shell/tests/window_test_support.h"
#include "win/text.h"

namespace bv::test {
namespace {

using Lines = std::vector<std::string>;

// These four boxes start unchecked, the opposite of the update and recycle boxes tested beside
// them. The tests switch all four at once, so a value that was lost on the way shows up as a
// return to the unchecked start value.
constexpr int kRestoreOptions[] = {IDC_cbCleanDirBeforeRestore, IDC_cbEraseFileOnRestore, IDC_cbCleanKeyBeforeRestore,
                                   IDC_cbEraseKeyOnRestore};

// The settings file is in the ANSI code page.
std::string Ansi(const std::string& utf8) {
    // The source literals are UTF-8, so the text goes through UTF-16 to reach the code page. "É"
    // is two bytes in UTF-8 but a single byte in code page 1252, for example, and a file written
    // without this step would be read back as other letters.
    std::wstring wide = Widen(utf8);
    // The first call has no buffer and only returns the number of bytes needed. The length is
    // passed explicitly, so no terminating null is counted or written, and the string ends up
    // exactly n bytes long. Empty text gives n = 0 and an empty result.
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// Any failure to read the attributes counts as "not there", and a folder of that name would count
// as present. The tests use it on the settings path alone, before and after a close.
bool FileExists(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A main window with its settings kept in `path`, shown as at program start.
MainWindow* StartWith(const std::string& path) {
    MainWindow* form = NewMainWindow();
    // ASSERT_NE can only be used in a function returning void, so the failure is passed on as null
    // and each caller asserts on it before using the window.
    if (!form) return nullptr;
    // The settings have to be registered before the window is shown, because showing it is what
    // restores them. In the other order the window would come up with its start values.
    RegisterSettings(*form, path);
    form->ShowAtStart();
    return form;
}

// Closes the window the way the user does; the close ends the (test's) message loop, so its
// quit message is taken away again.
void CloseWindow(MainWindow* form) {
    // SendMessageW returns only once the close has been handled, so the settings are already on
    // disk when this function returns and the tests can read the file at once. The tests do not
    // use the window pointer after this call.
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    MSG quit;
    // The filter takes WM_QUIT alone and leaves other messages queued. A quit message left behind
    // would end the next message loop run on this thread, which may belong to a later test.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

void SetLines(MainWindow* form, int list, const Lines& lines) {
    SendMessageW(form->Item(list), LB_RESETCONTENT, 0, 0);
    // The wide string is a temporary that lives to the end of the statement. That is long enough,
    // since SendMessageW comes back only after the list box has handled the text.
    for (const std::string& line : lines) SendMessageW(form->Item(list), LB_ADDSTRING, 0, LPARAM(Widen(line).c_str()));
}

// Only an extension of the last path component is replaced. The dot in the folder "v1.2" does not
// count, so "Brimvault" there simply gains ".ini", and "Brimvault.old.exe" loses just ".exe".
TEST(SettingsFile, IsTheProgramFileNameWithIni) {
    const struct {
        const char* program;
        const char* settings;
    } cases[] = {{"C:\\Program Files\\Brimvault\\Brimvault.exe", "C:\\Program Files\\Brimvault\\Brimvault.ini"},
                 {"C:\\Outils\\Renomme.exe", "C:\\Outils\\Renomme.ini"},
                 {"C:\\v1.2\\Brimvault", "C:\\v1.2\\Brimvault.ini"},
                 {"C:\\Outils\\Brimvault.old.exe", "C:\\Outils\\Brimvault.old.ini"}};
    for (const auto& c : cases) EXPECT_EQ(SettingsFilePathFor(c.program), c.settings);
    std::string own = SettingsFilePath();
    // The folder depends on where the tests were built, so only the part after the last backslash
    // is compared. This ties the test to the name of its own executable: renaming the test program
    // means changing this text.
    EXPECT_EQ(own.substr(own.find_last_of('\\') + 1), "shell_lists_tests.ini") << own;
}

// The values checked here are the baseline for the other tests, which store something different
// from them or expect them back when the file holds nothing usable.
TEST(SettingsFile, FirstStartWithoutAFileKeepsTheStartValuesAndWritesNothing) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    MainWindow* form = StartWith(path);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ActivePageIndex(), 2);
    std::string destination = form->Text(IDC_eDirDestinationSave);
    // The folder in front differs between machines, so only the end is compared. "Sauvegardes" has
    // 11 letters and the backslash makes 12.
    EXPECT_EQ(destination.substr(destination.size() - 12), "Sauvegardes\\");
    EXPECT_EQ(form->Text(IDC_eNameForSave), "Sauvegarde-Brimvault");
    EXPECT_EQ(form->Text(IDC_eDirWhereSave), "");
    EXPECT_EQ(ListLines(form->Item(IDC_lbDirForSave)), Lines{});
    EXPECT_EQ(ListLines(form->Item(IDC_lbKeyForSave)), Lines{});
    // These five patterns appear only when there is no file at all. A file that exists but lacks
    // the list gives an empty one, as a later test checks.
    EXPECT_EQ(ListLines(form->Item(IDC_lbExcludeForSave)),
              (Lines{"Thumbs.db", "~$*", "*.tmp", "\\$RECYCLE.BIN\\", "\\System Volume Information\\"}));
    EXPECT_TRUE(form->Checked(IDC_cbUseCorbeille));
    EXPECT_TRUE(form->Checked(IDC_cbCheckUpdate));
    for (int option : kRestoreOptions) EXPECT_FALSE(form->Checked(option)) << option;
    EXPECT_FALSE(FileExists(path)) << "nothing is written while the program runs";
    CloseWindow(form);
    EXPECT_TRUE(FileExists(path));
}

TEST(SettingsFile, WhatOneRunStoresTheNextRunGetsBack) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    // The lines are picked to upset an INI reader: blanks at both ends, quotes inside a value, a
    // missing final backslash, and below them an accent and an "=" within a key name. Trimming,
    // unquoting or splitting at the wrong "=" would change one of them.
    const Lines folders{"C:\\Un\\", "C:\\Deux", " D:\\Blancs autour ", "E:\\\"guillemets\""};
    const Lines keys{"HKEY_CURRENT_USER\\Software\\Clé", "HKEY_LOCAL_MACHINE\\SOFTWARE\\X=Y"};
    const Lines patterns{"\\build\\", "C:\\Users\\moi\\Vidéos\\", "*.bak"};

    MainWindow* first = StartWith(path);
    ASSERT_NE(first, nullptr);
    // Page 0 differs from the start page 2, and the boxes below are likewise set against their
    // start values. The second window can therefore pass only by reading what the first one
    // stored.
    first->SetActivePageIndex(0);
    first->SetText(IDC_eNameForSave, "Ma sauvegarde ");
    first->SetText(IDC_eDirDestinationSave, "D:\\Destination\\");
    first->SetText(IDC_eDirWhereSave, folder.path());
    SetLines(first, IDC_lbDirForSave, folders);
    SetLines(first, IDC_lbKeyForSave, keys);
    SetLines(first, IDC_lbExcludeForSave, patterns);
    for (int option : kRestoreOptions) first->SetChecked(option, true);
    first->SetChecked(IDC_cbCheckUpdate, false);
    first->SetChecked(IDC_cbUseCorbeille, false);
    // SWP_NOSIZE makes Windows ignore the two zeros for the size, so only the place changes. The
    // rectangle is then read back rather than assumed, and the second window is compared with what
    // the first really had.
    SetWindowPos(first->Handle(), nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT before;
    GetWindowRect(first->Handle(), &before);
    SetFocus(first->Item(IDC_eNameForSave));
    // Checked at once, because the last focus comparison in the second run would prove nothing if
    // the box had not received the focus here.
    ASSERT_EQ(GetFocus(), first->Item(IDC_eNameForSave));
    EXPECT_FALSE(FileExists(path));
    CloseWindow(first);
    ASSERT_TRUE(FileExists(path));

    MainWindow* second = StartWith(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ActivePageIndex(), 0);
    EXPECT_EQ(second->Text(IDC_eNameForSave), "Ma sauvegarde ");
    EXPECT_EQ(second->Text(IDC_eDirDestinationSave), "D:\\Destination\\");
    EXPECT_EQ(second->Text(IDC_eDirWhereSave), folder.path());
    EXPECT_EQ(ListLines(second->Item(IDC_lbDirForSave)), folders);
    EXPECT_EQ(ListLines(second->Item(IDC_lbKeyForSave)), keys);
    EXPECT_EQ(ListLines(second->Item(IDC_lbExcludeForSave)), patterns);
    for (int option : kRestoreOptions) EXPECT_TRUE(second->Checked(option)) << option;
    EXPECT_FALSE(second->Checked(IDC_cbCheckUpdate));
    EXPECT_FALSE(second->Checked(IDC_cbUseCorbeille));
    RECT after;
    GetWindowRect(second->Handle(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // Place and size are compared apart, which tells a window that was moved from one that was
    // resized when a check fails.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(GetFocus(), second->Item(IDC_eNameForSave));
    EXPECT_FALSE(IsIconic(second->Handle()));
    CloseWindow(second);
}

TEST(SettingsFile, AFileWithoutTheExclusionListHasNoPatternAndAnEmptyListStaysEmpty) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    // A list has a section of its own, with a count and items numbered from 0. This file holds the
    // folder list only, so the exclusion list is absent rather than empty.
    WriteFileBytes(path, "[Main\\lbDirForSave.Items]\r\nCount=1\r\nItem0=C:\\Un\r\n");
    MainWindow* first = StartWith(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ListLines(first->Item(IDC_lbExcludeForSave)), Lines{});
    CloseWindow(first);
    // The first close has now written the empty exclusion list. The second run checks that a
    // stored empty list is not mistaken for a first start, which would bring the five start
    // patterns back.
    MainWindow* second = StartWith(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ListLines(second->Item(IDC_lbExcludeForSave)), Lines{});
    CloseWindow(second);
}

TEST(SettingsFile, HandWrittenBooleansAreReadAndWrittenBackAsTrueOrFalse) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    // Each spelling stands for the opposite of that box's start value: the restore options go from
    // off to on, the other two from on to off. A word that was not understood would leave the
    // start value and fail the check.
    WriteFileBytes(path, Ansi(
                   "[Main]\r\n"
                   "cbCleanDirBeforeRestore.Checked=YES\r\n"
                   "cbEraseFileOnRestore.Checked=Y\r\n"
                   "cbCleanKeyBeforeRestore.Checked=y\r\n"
                   "cbEraseKeyOnRestore.Checked=yes\r\n"
                   "cbCheckUpdate.Checked=NO\r\n"
                   "cbUseCorbeille.Checked=N\r\n"
                   "eNameForSave.Text=Écrit à la main\r\n"));
    MainWindow* form = StartWith(path);
    ASSERT_NE(form, nullptr);
    for (int option : kRestoreOptions) EXPECT_TRUE(form->Checked(option)) << option;
    EXPECT_FALSE(form->Checked(IDC_cbCheckUpdate));
    EXPECT_FALSE(form->Checked(IDC_cbUseCorbeille));
    EXPECT_EQ(form->Text(IDC_eNameForSave), "Écrit à la main");
    // Values the file does not hold keep the start values.
    EXPECT_EQ(form->ActivePageIndex(), 2);
    std::string destination = form->Text(IDC_eDirDestinationSave);
    EXPECT_EQ(destination.substr(destination.size() - 12), "Sauvegardes\\");
    CloseWindow(form);

    std::string written = ReadFileBytes(path);
    // The page index was not in the hand-written file, yet it is expected here: the close writes
    // the current value even where nothing was read.
    for (const char* line : {"cbCleanDirBeforeRestore.Checked=TRUE\r\n", "cbEraseKeyOnRestore.Checked=TRUE\r\n",
                             "cbCheckUpdate.Checked=FALSE\r\n", "cbUseCorbeille.Checked=FALSE\r\n",
                             "PageControl.TabIndex=2\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
    // The "\r" after "=Y" and "=N" keeps the search to the whole one-letter value. Without it "=N"
    // would also match "WindowState=Normal", which a close writes too.
    for (const char* form : {"=YES", "=Y\r", "=NO", "=N\r", "=y", "=yes"})
        EXPECT_EQ(written.find(form), std::string::npos) << form;
}

// The language list is stored by its index; an index the list does not have (a damaged file)
// leaves "automatique", and the list's own index is written back at close.
TEST(SettingsFile, TheLanguageChoiceIsKeptByItsIndex) {
    // Index 2 is taken and 3 is not, so the list has the entries 0 to 2. A stored "3", "-1" or
    // "anglais" shows entry 0, and the close then replaces the bad value with 0 in the file.
    const struct {
        const char* stored;
        LRESULT shown;
        const char* written;
    } cases[] = {
        {"2", 2, "cbLanguage.ItemIndex=2\r\n"},  {"1", 1, "cbLanguage.ItemIndex=1\r\n"},
        {"0", 0, "cbLanguage.ItemIndex=0\r\n"},  {"3", 0, "cbLanguage.ItemIndex=0\r\n"},
        {"-1", 0, "cbLanguage.ItemIndex=0\r\n"}, {"anglais", 0, "cbLanguage.ItemIndex=0\r\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder("bv settings");
        const std::string path = folder.path() + "Brimvault.ini";
        WriteFileBytes(path, std::string("[Main]\r\ncbLanguage.ItemIndex=") + c.stored + "\r\n");
        MainWindow* form = NewMainWindow();
        ASSERT_NE(form, nullptr);
        // StartWith cannot be used here, because the list has to be filled between creating and
        // showing the window. An index restored into a list still empty would select nothing.
        FillLanguageChoice(form->Item(IDC_cbLanguage));
        RegisterSettings(*form, path);
        form->ShowAtStart();
        EXPECT_EQ(SendMessageW(form->Item(IDC_cbLanguage), CB_GETCURSEL, 0, 0), c.shown) << c.stored;
        CloseWindow(form);
        EXPECT_NE(ReadFileBytes(path).find(c.written), std::string::npos) << c.stored << "\n" << ReadFileBytes(path);
    }
}

TEST(SettingsFile, AFileThatCannotBeWrittenIsLeftSilently) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    const std::string content = "[Main]\r\neNameForSave.Text=Avant\r\n";
    WriteFileBytes(path, content);
    // Another program holds the file open: it can be read but not replaced.
    HANDLE held = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        // The recorder is made before the window and outlives its close, so a message box raised
        // at either moment would be found in the list.
        MessageBoxes boxes;
        MainWindow* form = StartWith(path);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Text(IDC_eNameForSave), "Avant");
        form->SetText(IDC_eNameForSave, "Après");
        CloseWindow(form);
        EXPECT_EQ(boxes.Shown(), std::vector<ShownBox>{});
    }
    CloseHandle(held);
    // The old content must be there byte for byte: "Après" is given up, and the file is neither
    // emptied nor half written.
    EXPECT_EQ(ReadFileBytes(path), content);
}

TEST(SettingsFile, StoredWindowPlacement) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    // A place on no screen is not taken: the window stays where it starts.
    WriteFileBytes(path, "[Main]\r\nLeft=-40000\r\nTop=-40000\r\nWidth=300\r\nHeight=200\r\n");
    MainWindow* centred = StartWith(path);
    ASSERT_NE(centred, nullptr);
    RECT rc;
    GetWindowRect(centred->Handle(), &rc);
    EXPECT_GT(rc.left, -1000);
    EXPECT_GT(rc.top, -1000);
    // A stored place that is refused takes its size with it, so the width must not be the 300 from
    // the file.
    EXPECT_GT(rc.right - rc.left, 300) << "the size comes with the place";
    ShowWindow(centred->Handle(), SW_MINIMIZE);
    CloseWindow(centred);
    EXPECT_NE(ReadFileBytes(path).find("WindowState=Minimized\r\n"), std::string::npos) << ReadFileBytes(path);

    // This window starts from the file the previous one has just written, so the order of the two
    // parts matters: minimised is stored, restored, undone, and then stored as normal.
    MainWindow* minimised = StartWith(path);
    ASSERT_NE(minimised, nullptr);
    EXPECT_TRUE(IsIconic(minimised->Handle()));
    ShowWindow(minimised->Handle(), SW_RESTORE);
    CloseWindow(minimised);
    EXPECT_NE(ReadFileBytes(path).find("WindowState=Normal\r\n"), std::string::npos);
}

TEST(SettingsFile, DamagedPlacesKeepTheWindowWhereItStarts) {
    ScratchFolder folder("bv settings");
    const std::string path = folder.path() + "Brimvault.ini";
    // Each value fits in 32 bits but their sums or signs do not make a window. In the first,
    // 2147483000 + 5000 = 2147488000 is beyond the largest int, 2147483647; the second does the
    // same with top and height. The last has a plausible corner but a negative width, no height
    // and an unknown state word.
    const char* places[] = {
        "Left=2147483000\r\nTop=10\r\nWidth=5000\r\nHeight=400\r\n",
        "Left=10\r\nTop=2147483647\r\nWidth=500\r\nHeight=2147483647\r\n",
        "Left=-2147483648\r\nTop=-2147483648\r\nWidth=2147483647\r\nHeight=2147483647\r\n",
        "Left=10\r\nTop=10\r\nWidth=-500\r\nHeight=0\r\nWindowState=Agrandie\r\n",
    };
    for (const char* place : places) {
        WriteFileBytes(path, std::string("[Main]\r\n") + place);
        MainWindow* form = StartWith(path);
        ASSERT_NE(form, nullptr) << place;
        RECT rc;
        GetWindowRect(form->Handle(), &rc);
        // The start place depends on the screen, so the limits are wide. They still shut out the
        // stored figures: a left edge of 2147483000, a width of 5000 and a width of -500 all fall
        // outside.
        EXPECT_GT(rc.left, -1000) << place;
        EXPECT_LT(rc.left, 5000) << place;
        EXPECT_GT(rc.top, -1000) << place;
        EXPECT_LT(rc.top, 5000) << place;
        EXPECT_GT(rc.right - rc.left, 300) << place;
        EXPECT_LT(rc.right - rc.left, 5000) << place;
        EXPECT_FALSE(IsIconic(form->Handle())) << place;
        CloseWindow(form);
    }
}

}  // namespace
}  // namespace bv::test
