// The real main window, created in this process from the program's own resources.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <atomic>
#include <string>
#include <thread>

#include "shell/background_run.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "win/text.h"

namespace {

// One window serves the whole suite, so whatever state a test leaves on it is what the next one
// finds. Tests that switch a state therefore switch it back.
bv::MainWindow* form = nullptr;

// Texts longer than 1023 characters are cut to fit the buffer.
std::string TextOf(HWND h) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(h, buffer, 1024);
    return bv::Narrow(buffer);
}

// Answers the next message box with the given caption from another thread; returns its text.
class BoxAnswer {
public:
    // Must be constructed before the call that opens the box: a message box blocks the calling
    // thread until it is answered, so the search has to be running elsewhere already. It gives up
    // after 500 tries 10 ms apart, about 5 seconds.
    BoxAnswer(const wchar_t* caption, int button) {
        worker_ = std::thread([=, this] {
            for (int i = 0; i < 500; ++i) {
                // "#32770" is the window class of Windows dialogs, message boxes included; the
                // caption tells them apart.
                if (HWND box = FindWindowW(L"#32770", caption)) {
                    // The message is read before the button is pressed, since the box and its
                    // controls are gone afterwards.
                    text_ = TextOf(GetDlgItem(box, 0xFFFF));
                    // Posted rather than sent, so this thread does not wait while the box handles
                    // the click.
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
                    seen_ = true;
                    return;
                }
                Sleep(10);
            }
        });
    }
    // Finish may have joined the thread already, and joining twice would throw.
    ~BoxAnswer() { if (worker_.joinable()) worker_.join(); }
    // Call once at most. The join comes first so that text_ is complete before it is read; "<no
    // box>" tells a box that did not appear from one with an empty text.
    std::string Finish() { worker_.join(); return seen_ ? text_ : "<no box>"; }

private:
    std::thread worker_;
    std::string text_;
    std::atomic<bool> seen_{false};
};

// A run on a worker thread that goes on until it is cancelled (10 s at most), as a long backup
// or restore does.
class WaitingRun {
public:
    // The end callback captures this object, so the object has to outlive the run; the destructor
    // waits for that.
    WaitingRun() {
        started_ = bv::StartBackgroundRun(
            [](const bv::RunEvents& events) {
                for (int i = 0; i < 1000 && !events.Cancelled(); ++i) Sleep(10);
                bv::RunResult result;
                // The flag is asked again after the loop, so a run that used up its time without
                // being cancelled reports Done.
                result.outcome = events.Cancelled() ? bv::RunOutcome::Cancelled : bv::RunOutcome::Done;
                return result;
            },
            {}, [this](bv::RunResult result) {
                outcome_ = result.outcome;
                ended_ = true;
            });
    }
    // Stops a run that a failed assertion left going, so it does not reach into the next test. The
    // 15 seconds exceed the run's own limit of 10.
    ~WaitingRun() {
        if (!ended_) bv::CancelBackgroundRun();
        Ended(15000);
    }
    bool started() const { return started_; }
    // Processes this thread's messages until the run has ended or `ms` have passed.
    bool Ended(DWORD ms) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        for (DWORD start = GetTickCount(); !ended_ && GetTickCount() - start < ms;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(5);
        }
        return ended_;
    }
    bv::RunOutcome outcome() const { return outcome_; }

private:
    bool started_ = false;
    bool ended_ = false;
    // Tells something only once Ended has returned true; until then it is just the initial value.
    bv::RunOutcome outcome_ = bv::RunOutcome::Done;
};

class MainWindow : public ::testing::Test {
protected:
    // Runs once, before the first test. The common control classes are registered first because
    // the window's tab, progress and up-down controls are created from them.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&icc);
        form = bv::MainWindow::Create(GetModuleHandleW(nullptr));
        ASSERT_NE(form, nullptr);
        form->ShowAtStart();
    }
    HWND Item(int id) { return form->Item(id); }
};

// Checks the untouched window, so it has to run before the tests that change pages or states; it
// stands first for that reason.
TEST_F(MainWindow, FirstStartShowsTheOptionsTabAndDefaults) {
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TextOf(form->Handle()), "Brimvault");
    LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    // No maximize box and no sizing border: the window has a fixed size.
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // Pages count from 0: Sauvegarder, Restaurer, Options.
    EXPECT_EQ(form->ActivePageIndex(), 2);
    EXPECT_TRUE(IsWindowVisible(Item(IDC_tsSettings)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_tsSave)));
    std::string destination = form->Text(IDC_eDirDestinationSave);
    // "Sauvegardes\" is 12 characters long; the part before it depends on the user's folders and
    // is not compared.
    EXPECT_EQ(destination.substr(destination.size() - 12), "Sauvegardes\\");
    EXPECT_EQ(form->Text(IDC_eNameForSave), "Sauvegarde-Brimvault");
    EXPECT_EQ(form->Text(IDC_lVersion), "Version 1.0.1 Build: 21 par Pellwin");
    EXPECT_EQ(SendMessageW(Item(IDC_seCompressLevelSpin), UDM_GETPOS32, 0, 0), 9);
    EXPECT_TRUE(form->Checked(IDC_cbCheckUpdate));
    EXPECT_TRUE(form->Checked(IDC_cbUseCorbeille));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_pWait)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_pStatus)));
}

TEST_F(MainWindow, TabsCarryTheirCaptions) {
    HWND tab = Item(IDC_PageControl);
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    const char* captions[] = {"  Sauvegarder", "  Restaurer", "  Options"};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The tab control copies the caption into the caller's buffer, so both the pointer and its
        // size must be set before the message is sent.
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, i, LPARAM(&item));
        EXPECT_EQ(bv::Narrow(text), captions[i]);
    }
    struct Case { int id; const char* caption; };
    for (Case c : {Case{IDC_btMakeSave, "Créer la sauvegarde"}, Case{IDC_gbDirToSave, "Dossier à sauvegarder"},
                   Case{IDC_btRestoreSave, "Restaurer la sauvegarde selectionné"},
                   Case{IDC_cbEraseKeyOnRestore, "Ecraser les clefs de registre existantes lors de la restauration"},
                   Case{IDC_btDelDirDoesntExist, "Suppr. dossiers incorrects"}, Case{IDC_Label5, "Progression total:"},
                   Case{IDC_btCancel, "Annuler"}, Case{IDC_Label7, "Merci de patienter"}})
        EXPECT_EQ(form->Text(c.id), c.caption) << c.id;
}

// SwitchProgressState is a toggle: the first call enters the state and the second leaves it. The
// checks after the second call prove that the window is usable again.
TEST_F(MainWindow, ProgressStateRefusesCloseAndDisablesTabs) {
    HWND tab = Item(IDC_PageControl);
    form->SwitchProgressState();
    EXPECT_FALSE(IsWindowEnabled(tab));
    EXPECT_TRUE(IsWindowVisible(Item(IDC_pStatus)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_btCancel)));
    EXPECT_FALSE(form->MayClose());
    // Sent, not posted, so the close request has been dealt with by the time the next line looks
    // at the window.
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(form->Handle()));
    form->SwitchProgressState();
    EXPECT_TRUE(IsWindowEnabled(tab));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_pStatus)));
    EXPECT_TRUE(form->MayClose());
}

// SwitchWaitState toggles in the same way, with its own panel in place of the progress one.
TEST_F(MainWindow, WaitStateShowsItsPanel) {
    form->SwitchWaitState();
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PageControl)));
    EXPECT_TRUE(IsWindowVisible(Item(IDC_pWait)));
    EXPECT_FALSE(form->MayClose());
    form->SwitchWaitState();
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PageControl)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_pWait)));
}

// A maximum of 0 must not reach the bar as its range. After 5 of 10, the call with 7 and 0 moves
// the position to 7 while the upper limit stays at 10. Both bars follow the same rule.
TEST_F(MainWindow, ProgressWithMaximumZeroKeepsTheScale) {
    for (auto [show, bar] : {std::pair{&bv::ShowStepProgress, IDC_pbStatus}, std::pair{&bv::ShowTotalProgress, IDC_pbStatusTotal}}) {
        show(5, 10);
        // With FALSE as its first parameter, PBM_GETRANGE returns the upper limit.
        EXPECT_EQ(SendMessageW(Item(bar), PBM_GETRANGE, FALSE, 0), 10);
        EXPECT_EQ(SendMessageW(Item(bar), PBM_GETPOS, 0, 0), 5);
        show(7, 0);
        EXPECT_EQ(SendMessageW(Item(bar), PBM_GETRANGE, FALSE, 0), 10);
        EXPECT_EQ(SendMessageW(Item(bar), PBM_GETPOS, 0, 0), 7);
    }
    bv::ShowStatus("Sauvegarde du dossier");
    EXPECT_EQ(form->Text(IDC_lStatus), "Sauvegarde du dossier");
}

// There is no BoxAnswer here on purpose: if a question came up, CancelClicked would stay blocked
// in it.
TEST_F(MainWindow, CancelDuringBackupAsksNothing) {
    WaitingRun run;
    ASSERT_TRUE(run.started());
    // The active page decides whether cancelling asks: page 0 does not, page 1 does.
    form->SetActivePageIndex(0);
    form->SwitchProgressState();
    form->CancelClicked();
    EXPECT_EQ(form->Text(IDC_lStatus), "Annulation en cours...");
    // The button goes grey once the request is made, so it cannot be clicked a second time.
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_btCancel)));
    // Five seconds is under the run's own 10, so ending in time means that the cancel request
    // reached it.
    ASSERT_TRUE(run.Ended(5000)) << "the run was not told to stop";
    EXPECT_EQ(run.outcome(), bv::RunOutcome::Cancelled);
    form->SwitchProgressState();
}

TEST_F(MainWindow, CancelDuringRestoreAsksFirst) {
    WaitingRun run;
    ASSERT_TRUE(run.started());
    form->SetActivePageIndex(1);
    form->SwitchProgressState();
    {
        BoxAnswer no(L"Confirmation", IDNO);
        form->CancelClicked();
        std::string text = no.Finish();
        // Searching backwards from position 0 tests for a prefix; the box may say more after the
        // question.
        EXPECT_EQ(text.rfind("Êtes-vous sûrs de vouloir annuler la restauration?", 0), 0u) << text;
    }
    // Messages are handled for 300 ms to give a wrongly sent cancel time to show. The run must
    // still be going, since the second half cancels the same one.
    EXPECT_FALSE(run.Ended(300)) << "No stopped the run";
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_btCancel)));
    {
        // An answerer deals with a single box, so the second question needs a new one.
        BoxAnswer yes(L"Confirmation", IDYES);
        form->CancelClicked();
        yes.Finish();
    }
    EXPECT_EQ(form->Text(IDC_lStatus), "Annulation en cours...");
    ASSERT_TRUE(run.Ended(5000)) << "Yes did not stop the run";
    EXPECT_EQ(run.outcome(), bv::RunOutcome::Cancelled);
    form->SwitchProgressState();
}

}  // namespace
