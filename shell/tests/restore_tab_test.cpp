// The Restore tab on the real window, in-process under Wine: listing when the tab is shown,
// the list's shortcuts and menu lines, deleting sets, restoring one, the recycle preference.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/backup_sets.h"
#include "engine/recycle_bin.h"
#include "engine/tests/scratch_folder.h"
#include "shell/background_run.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "shell/restore_report.h"
#include "shell/restore_tab.h"
#include "win/text.h"
#include "zip/zip_engine.h"

namespace {

using bv::test::ReadFileBytes;
using bv::test::ScratchFolder;
using bv::test::WriteFileBytes;

// Shared by the suite and also read by the answering thread, so it is set before a BoxAnswerer is
// made.
bv::MainWindow* form = nullptr;

// One answered box, kept in the order the boxes appeared.
struct SeenBox {
    std::string caption;
    std::string text;
};

// Answers the application's message boxes from another thread: questions with `answer`, the
// others with OK. Finds them by caption, so the main window (a dialog too) is never touched.
class BoxAnswerer {
public:
    // Unlike an answerer for a single box, this one goes on until destroyed, so a test can let
    // several boxes appear and then count them.
    explicit BoxAnswerer(int answer) : answer_(answer), thread_([this] { Run(); }) {}
    // The thread ends at its next look at stop_, after a pass and a 20 ms pause at most; the join
    // keeps the members alive until then.
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    // Returns a copy made under the lock, because the thread may add a box at the same moment.
    std::vector<SeenBox> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void Run() {
        while (!stop_) {
            for (const wchar_t* caption : {L"Erreur", L"Attention", L"Information", L"Confirmation"}) {
                HWND box = FindWindowW(L"#32770", caption);
                // A box stays findable until its own thread has handled the posted click. Without
                // the list of answered handles, the next pass would record and click it a second
                // time.
                if (!box || box == form->Handle() || std::find(answered_.begin(), answered_.end(), box) != answered_.end())
                    continue;
                wchar_t text[2048] = {};
                GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 2048);
                {
                    // The box is recorded before its button is pressed. When the call that opened
                    // the box returns, its entry is therefore already there, and a test can read
                    // Seen() at once without a pause.
                    std::lock_guard lock(mutex_);
                    seen_.push_back({bv::Narrow(caption), bv::Narrow(text)});
                }
                answered_.push_back(box);
                // Only questions get the chosen answer; the other boxes have just an OK button to
                // press.
                int button = std::wstring(caption) == L"Confirmation" ? answer_ : IDOK;
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
            }
            Sleep(20);
        }
    }
    int answer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SeenBox> seen_;
    // Used by the thread alone, so it needs no lock.
    std::vector<HWND> answered_;
    // Declared last because members are initialised in declaration order: the thread starts
    // running at once and uses the ones above.
    std::thread thread_;
};

// True for folders as well as files.
bool Exists(const std::string& path) { return GetFileAttributesW(bv::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

class RestoreTab : public ::testing::Test {
protected:
    // The tab's handlers are registered after the window exists and before it is first shown.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&icc);
        form = bv::MainWindow::Create(GetModuleHandleW(nullptr));
        ASSERT_NE(form, nullptr);
        bv::RegisterRestoreTab(*form);
        form->ShowAtStart();
    }
    // Starts from page 0 so that choosing page 1 in a test is a real change, which is what
    // triggers the listing. The recycle bin is turned off so that deletions in these tests do not
    // go through it.
    void SetUp() override {
        ASSERT_NE(form, nullptr);
        form->SetActivePageIndex(0);
        bv::SetUseRecycleBin(false);
    }
    // The preference belongs to the process, not to the fixture, so it is put back after each
    // test.
    void TearDown() override { bv::SetUseRecycleBin(true); }

    HWND List() { return form->Item(IDC_lbSaveFound); }
    // Reads the lines from the list box itself, so the tests compare what a user would see.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        int count = int(SendMessageW(List(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[512] = {};
            SendMessageW(List(), LB_GETTEXT, i, LPARAM(text));
            lines.push_back(bv::Narrow(text));
        }
        return lines;
    }
    // The list box matches by prefix, from the top when the start index is -1. "Un 14/12/2008
    // 13:40:01" therefore selects the line that goes on with "  (complète)".
    void Select(const std::string& line) {
        SendMessageW(List(), LB_SELECTSTRING, WPARAM(-1), LPARAM(bv::Widen(line).c_str()));
    }
    // A key pressed while the list has the focus, as the list box reports it to its page.
    void Press(UINT key) {
        SetFocus(List());
        // Sent, so it returns only when the key has been handled, including any message box it
        // opened.
        SendMessageW(List(), WM_KEYDOWN, key, 0);
    }
    // A zero high word is how Windows marks a command that comes from a menu.
    void Menu(int id) { SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Handles the window's messages until the run on the worker thread has ended.
    static void WaitForRun() {
        MSG msg;
        // GetMessageW sleeps until a message comes, and the run's state is looked at again after
        // each one is handled. Dispatching is needed for the window to react to the run at all.
        while (bv::BackgroundRunActive() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // A set "<name>-<number>" with one folder archive restoring into `destination`.
    static void MakeSet(const std::string& folder, const std::string& name, const std::string& number,
                        const std::string& source, const std::string& destination) {
        // For "Un" and "1111111111" this makes the archive "Un-11111111110.zip", the number
        // followed by folder index 0, and the description "Un-1111111111.ini".
        std::string stem = name + "-" + number;
        auto added = bv::zip::AddFolder(source, folder + stem + "0.zip", 6, "Créé avec Brimvault");
        ASSERT_TRUE(added.ok) << added.error;
        // The [Dirs] entry links the archive's name to the folder it restores into. The first
        // digit of the number becomes the last digit of the seconds, so sets 1111111111 and
        // 2222222222 show as 13:40:01 and 13:40:02 and can be told apart in the list.
        WriteFileBytes(folder + stem + ".ini", "[Dirs]\r\n" + stem + "0=" + destination + "\r\n\r\n[General]\r\nName=" +
                                                   name + "\r\nDate=14/12/2008 13:40:0" + number.substr(0, 1) + "\r\n\r\n");
    }
};

TEST_F(RestoreTab, ShowingTheTabListsTheSetsSilently) {
    ScratchFolder sets, source;
    WriteFileBytes(source.path() + "a.txt", "a");
    MakeSet(sets.path(), "Un", "1111111111", source.path(), source.path() + "out\\");
    form->SetText(IDC_eDirWhereSave, sets.path());
    BoxAnswerer boxes(IDOK);
    form->SetActivePageIndex(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Un 14/12/2008 13:40:01  (complète)"});
    // Typing another folder lists nothing by itself; a missing folder shown silently keeps the list.
    form->SetText(IDC_eDirWhereSave, sets.path() + "absent");
    // Leaving the page and coming back triggers the listing again, this time on the missing
    // folder.
    form->SetActivePageIndex(0);
    form->SetActivePageIndex(1);
    EXPECT_EQ(Lines().size(), 1u);
    // Gives the answerer a few of its 20 ms passes to notice a box; checking at once could miss
    // one that had just opened.
    Sleep(100);
    EXPECT_TRUE(boxes.Seen().empty());
}

// An explicit refresh, by key or by menu, does report what showing the tab passes over in silence.
TEST_F(RestoreTab, RefreshReportsAMissingFolderInTheWaitState) {
    ScratchFolder sets;
    form->SetText(IDC_eDirWhereSave, sets.path() + "absent");
    form->SetActivePageIndex(1);
    {
        BoxAnswerer boxes(IDOK);
        Press(VK_F5);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        // The message shows the folder with a closing backslash, although the box was filled
        // without one.
        EXPECT_EQ(seen[0].text, "Le dossier \"" + sets.path() + "absent\\\" n'existe pas");
    }
    {
        BoxAnswerer boxes(IDOK);
        form->SetText(IDC_eDirWhereSave, sets.path());
        // The folder now exists but holds no set, which gives a different message.
        Menu(IDM_pmmiSaveRefresh);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Ce dossier ne contient aucune sauvegarde");
    }
    EXPECT_TRUE(Lines().empty());
    // The wait state has to be left after both failures, or the tabs would stay disabled for the
    // following tests.
    EXPECT_FALSE(IsWindowVisible(form->Item(IDC_pWait)));
    EXPECT_TRUE(IsWindowEnabled(form->Item(IDC_PageControl)));
}

TEST_F(RestoreTab, DelDeletesTheSelectedSetAndCtrlDelAll) {
    ScratchFolder sets, source;
    WriteFileBytes(source.path() + "a.txt", "a");
    MakeSet(sets.path(), "Un", "1111111111", source.path(), source.path());
    MakeSet(sets.path(), "Deux", "2222222222", source.path(), source.path());
    form->SetText(IDC_eDirWhereSave, sets.path());
    form->SetActivePageIndex(1);
    ASSERT_EQ(Lines().size(), 2u);

    // An index of -1 clears the selection.
    SendMessageW(List(), LB_SETCURSEL, WPARAM(-1), 0);
    {
        BoxAnswerer boxes(IDYES);
        Press(VK_DELETE);  // nothing selected: nothing asked
        Sleep(100);
        EXPECT_TRUE(boxes.Seen().empty());
    }
    Select("Un 14/12/2008 13:40:01");
    {
        BoxAnswerer boxes(IDYES);
        Press(VK_DELETE);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir effacer la sauvegarde sélectionnée?");
    }
    // The list is read with no refresh in between, so the deletion itself must have updated it.
    EXPECT_EQ(Lines(), std::vector<std::string>{"Deux 14/12/2008 13:40:02  (complète)"});
    EXPECT_FALSE(Exists(sets.path() + "Un-1111111111.ini"));
    // Deleting a set removes its archive as well as its description.
    EXPECT_FALSE(Exists(sets.path() + "Un-11111111110.zip"));
    {
        BoxAnswerer boxes(IDYES);
        // The second set goes by the menu line, which needs no selection and asks its own
        // question.
        Menu(IDM_pmmiDelAllSave);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir tout effacer?");
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Exists(sets.path() + "Deux-2222222222.ini"));
}

// The destination starts with "a.txt", which the set also holds, and "own.txt", which it does not.
// With overwriting on and cleaning off, the first must be replaced and the second must survive.
TEST_F(RestoreTab, RestoreAsksThenRunsInTheProgressStateWithTheBoxesOptions) {
    ScratchFolder sets, source, place;
    WriteFileBytes(source.path() + "a.txt", "from the set");
    const std::string destination = place.path() + "back\\";
    CreateDirectoryW(bv::Widen(destination).c_str(), nullptr);
    WriteFileBytes(destination + "a.txt", "on the disk");
    WriteFileBytes(destination + "own.txt", "own");
    MakeSet(sets.path(), "Un", "1111111111", source.path(), destination);
    form->SetText(IDC_eDirWhereSave, sets.path());
    form->SetActivePageIndex(1);
    Select("Un 14/12/2008 13:40:01");

    form->SetChecked(IDC_cbCleanDirBeforeRestore, false);
    form->SetChecked(IDC_cbEraseFileOnRestore, true);
    {
        BoxAnswerer boxes(IDNO);
        // The click is sent, so it returns once the question is answered; No must leave the file
        // on the disk as it was.
        SendMessageW(form->Item(IDC_btRestoreSave), BM_CLICK, 0, 0);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir restaurer cette sauvegarde: Un 14/12/2008 13:40:01?");
    }
    EXPECT_EQ(ReadFileBytes(destination + "a.txt"), "on the disk");
    {
        BoxAnswerer boxes(IDYES);
        SendMessageW(form->Item(IDC_btRestoreSave), BM_CLICK, 0, 0);
        // The restore works on its own thread; the window is in its progress state meanwhile.
        EXPECT_TRUE(bv::BackgroundRunActive());
        EXPECT_TRUE(IsWindowVisible(form->Item(IDC_pStatus)));
        EXPECT_FALSE(form->MayClose());
        // No message has been handled since the click, so the checks above see the running state.
        // From here on the window can process the end of the run.
        WaitForRun();
        auto seen = boxes.Seen();
        // Entry 0 is the confirmation and entry 1 the closing message.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].caption, "Information");
        // The seconds depend on the machine's speed, so the comparison stops before them.
        EXPECT_EQ(seen[1].text.rfind("Restoration terminé en 00 H 00 Min ", 0), 0u) << seen[1].text;
    }
    EXPECT_EQ(ReadFileBytes(destination + "a.txt"), "from the set");
    EXPECT_TRUE(Exists(destination + "own.txt"));
    EXPECT_FALSE(IsWindowVisible(form->Item(IDC_pStatus)));
    EXPECT_TRUE(form->MayClose());
    // The window is shared, so the option is put back for the tests that follow.
    form->SetChecked(IDC_cbEraseFileOnRestore, false);
}

TEST_F(RestoreTab, WithCleaningOnTheConfirmationListsWhatWillBeEmptied) {
    ScratchFolder sets, source, place;
    WriteFileBytes(source.path() + "a.txt", "from the set");
    // Packed once and copied for the twelve entries, which need archives with different names but
    // not different content.
    auto added = bv::zip::AddFolder(source.path(), sets.path() + "Douze-1212121212x.zip", 6, "");
    ASSERT_TRUE(added.ok) << added.error;
    // Twelve folders, then a drive root and the backup folder itself, which are never emptied
    // and so not listed; one key.
    std::string dirs = "[Dirs]\r\n", expected;
    for (int i = 0; i < 12; ++i) {
        std::string destination = place.path() + "d" + std::to_string(i) + "\\";
        CreateDirectoryW(bv::Widen(destination).c_str(), nullptr);
        std::string id = "Douze-1212121212" + std::to_string(i);
        CopyFileW(bv::Widen(sets.path() + "Douze-1212121212x.zip").c_str(), bv::Widen(sets.path() + id + ".zip").c_str(), FALSE);
        dirs += id + "=" + destination + "\r\n";
        // The confirmation names at most ten targets: d0 to d9 are expected in full, while d10,
        // d11 and the registry key are covered by the closing "…" line.
        if (i < 10) expected += "\r\n" + destination;
    }
    // Both paths are written in a roundabout way: "C:\.\" comes down to the drive root, and "..\"
    // climbs out of the folder that holds the sets.
    dirs += "Douze-121212121212=C:\\.\\\r\nDouze-121212121213=" + sets.path() + "..\\\r\n";
    WriteFileBytes(sets.path() + "Douze-1212121212.ini",
                   dirs + "\r\n[Keys]\r\nDouze-12121212120=HKEY_CURRENT_USER\\Software\\BrimvaultNowhere\r\n\r\n"
                          "[General]\r\nName=Douze\r\nDate=14/12/2008 13:40:12\r\n\r\n");
    form->SetText(IDC_eDirWhereSave, sets.path());
    form->SetActivePageIndex(1);
    Select("Douze 14/12/2008 13:40:12");
    form->SetChecked(IDC_cbCleanDirBeforeRestore, true);
    form->SetChecked(IDC_cbCleanKeyBeforeRestore, true);
    {
        BoxAnswerer boxes(IDNO);
        SendMessageW(form->Item(IDC_btRestoreSave), BM_CLICK, 0, 0);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir restaurer cette sauvegarde: Douze 14/12/2008 13:40:12?\r\n\r\n"
                                "Seront vidés avant la restauration:" + expected + "\r\n…");
    }
    // With both cleaning options off nothing will be emptied, so the same set must give the bare
    // question with no list.
    form->SetChecked(IDC_cbCleanKeyBeforeRestore, false);
    form->SetChecked(IDC_cbCleanDirBeforeRestore, false);
    {
        BoxAnswerer boxes(IDNO);
        SendMessageW(form->Item(IDC_btRestoreSave), BM_CLICK, 0, 0);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir restaurer cette sauvegarde: Douze 14/12/2008 13:40:12?");
    }
    // Both answers were No, so the folders announced for emptying must still be there.
    EXPECT_TRUE(Exists(place.path() + "d0"));
}

// Builds the result by hand and calls the report directly, so kinds of problem that are hard to
// provoke in a real restore can be checked for wording, order and grouping.
TEST_F(RestoreTab, TheResultIsToldInTheOrderMetWithOneClosingWarning) {
    using Kind = bv::Problem::Kind;
    bv::RunResult result;
    result.outcome = bv::RunOutcome::DoneWithWarnings;
    // 65.4 seconds is told as 00 H 01 Min 05 Sec: the fraction is dropped.
    result.seconds = 65.4;
    result.Add(Kind::DestinationRefused, "C:\\", "racine d'un lecteur ou d'un volume, restauré sans être vidé");
    result.Add(Kind::FolderNotMade, "C:\\x\\", "C:\\s\\S-10.zip");
    // Twelve files, of which the report names the first ten and sums up the rest with "…".
    for (int i = 0; i < 12; ++i) result.Add(Kind::NotRemoved, "C:\\d\\f" + std::to_string(i));
    result.Add(Kind::ExtractErrors, "C:\\s\\S-11.zip");
    result.Add(Kind::ArchiveUnsound, "C:\\s\\S-12.zip", "archive introuvable");
    result.Add(Kind::ExportUnsound, "C:\\s\\S-10.reg", "HKEY_LOCAL_MACHINE\\SOFTWARE");
    // With no key given as detail, the report calls the export missing or unreadable instead of
    // naming a foreign key.
    result.Add(Kind::ExportUnsound, "C:\\s\\S-11.reg");
    result.Add(Kind::KeyImportFailed, "HKEY_CURRENT_USER\\x", "1");  // the tool's own failure: not said
    std::string notRemoved;
    for (int i = 0; i < 10; ++i) notRemoved += "\r\nImpossible de supprimer \"C:\\d\\f" + std::to_string(i) + "\"";
    {
        BoxAnswerer boxes(IDOK);
        bv::ShowRestoreResult(result, true);
        Sleep(50);
        auto seen = boxes.Seen();
        // A folder that could not be made and an extraction error get a box each. The other
        // reported problems are gathered in one warning, and the closing time comes last. The
        // gathered ones wait for that warning even when they were added earlier, as the refused
        // destination was.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0].caption, "Erreur");
        EXPECT_EQ(seen[0].text, "Impossible de créer le dossier \"C:\\x\\\"\r\npour restaurer le zip \"C:\\s\\S-10.zip\"");
        EXPECT_EQ(seen[1].caption, "Attention");
        EXPECT_EQ(seen[1].text, "Il y a eu une ou plusieurs erreur lors de la\r\ndécompression de \"C:\\s\\S-11.zip\"");
        EXPECT_EQ(seen[2].caption, "Attention");
        EXPECT_EQ(seen[2].text,
                  "La restauration n'a pas tout remis en place:\r\n"
                  "Dossier \"C:\\\": racine d'un lecteur ou d'un volume, restauré sans être vidé\r\n"
                  "Archive \"C:\\s\\S-12.zip\" non restaurée, son dossier est laissé intact: archive introuvable\r\n"
                  "Export \"C:\\s\\S-10.reg\" non importé, il écrit la clef \"HKEY_LOCAL_MACHINE\\SOFTWARE\" qui n'est "
                  "pas celle de la sauvegarde\r\n"
                  "Export \"C:\\s\\S-11.reg\" absent ou illisible, la clef est laissée intacte" +
                      notRemoved + "\r\n…");
        EXPECT_EQ(seen[3].caption, "Information");
        EXPECT_EQ(seen[3].text, "Restoration terminé en 00 H 01 Min 05 Sec");
    }
    // Cancelled: what was met is still said, the closing time is not.
    bv::RunResult cancelled;
    cancelled.outcome = bv::RunOutcome::Cancelled;
    cancelled.Add(Kind::ArchiveUnsound, "C:\\s\\S-12.zip", "archive introuvable");
    {
        BoxAnswerer boxes(IDOK);
        bv::ShowRestoreResult(cancelled, true);
        Sleep(50);
        auto seen = boxes.Seen();
        // The one problem gives the gathered warning; a second entry would be the closing time,
        // which a cancelled run must not show.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Attention");
    }
}

TEST_F(RestoreTab, TheRecycleBoxSetsThePreference) {
    form->SetActivePageIndex(2);
    // Puts the box in a known state first, because BM_CLICK toggles it. The first click must then
    // turn the preference off and the second turn it on.
    form->SetChecked(IDC_cbUseCorbeille, true);
    SendMessageW(form->Item(IDC_cbUseCorbeille), BM_CLICK, 0, 0);
    EXPECT_FALSE(form->Checked(IDC_cbUseCorbeille));
    EXPECT_FALSE(bv::UseRecycleBin());
    SendMessageW(form->Item(IDC_cbUseCorbeille), BM_CLICK, 0, 0);
    EXPECT_TRUE(bv::UseRecycleBin());
}

}  // namespace

namespace {

TEST_F(RestoreTab, TheListsPopupHasTheCheckLine) {
    HMENU menus = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_POPUPS));
    ASSERT_NE(menus, nullptr);
    // Positions count from 0, so this is the third popup of the resource, and position 1 below is
    // its second line.
    HMENU popup = GetSubMenu(menus, 2);
    EXPECT_EQ(GetMenuItemID(popup, 1), UINT(IDM_pmmiVerifySave));
    wchar_t text[64] = {};
    GetMenuStringW(popup, 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(bv::Narrow(text), "Vérifier la sauvegarde");
    // Destroying the loaded menu frees its popups too, so the one taken from it must not be
    // destroyed separately.
    DestroyMenu(menus);
}

}  // namespace
