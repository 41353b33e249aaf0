// Work on a worker thread: its events and questions reach the starting thread, its result too.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backup_log.h"
#include "shell/background_run.h"
#include "shell/command_run.h"

namespace {

// Each handler records the thread it runs on, and the work records its own. The work also waits
// for the answer to a question, so the test covers traffic in both directions.
TEST(BackgroundRun, EventsQuestionsAndResultArriveOnTheStartingThread) {
    const DWORD mainThread = GetCurrentThreadId();
    std::vector<std::string> statuses;
    std::vector<std::pair<int, int>> steps;
    DWORD askedOn = 0, statusOn = 0, workOn = 0;
    bv::RunView view;
    view.status = [&](const std::string& text) {
        statusOn = GetCurrentThreadId();
        statuses.push_back(text);
    };
    view.stepProgress = [&](int position, int maximum) { steps.emplace_back(position, maximum); };
    view.fileLimit = [&](const std::string& folder, long long count) {
        askedOn = GetCurrentThreadId();
        // Retry is given only for the exact folder and count. An argument changed on the way
        // yields Abort, which the work turns into Failed, and the outcome check below catches it.
        return folder == "C:\\gros\\" && count == 65501 ? bv::FileLimitAnswer::Retry : bv::FileLimitAnswer::Abort;
    };
    bv::RunResult result = bv::RunInBackgroundAndWait(
        [&](const bv::RunEvents& events) {
            workOn = GetCurrentThreadId();
            events.Status("un");
            events.Step(5, 100);
            bv::RunResult r;
            if (events.fileLimit("C:\\gros\\", 65501) != bv::FileLimitAnswer::Retry) r.outcome = bv::RunOutcome::Failed;
            events.Status("deux");
            // A reported problem does not by itself make the run a failure: the outcome is still
            // expected to be Done, with one problem listed.
            r.Add(bv::Problem::Kind::FolderMissing, "C:\\absent\\");
            return r;
        },
        view);
    EXPECT_NE(workOn, mainThread);
    EXPECT_EQ(askedOn, mainThread);
    EXPECT_EQ(statusOn, mainThread);
    EXPECT_EQ(statuses, (std::vector<std::string>{"un", "deux"}));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{5, 100}}));
    EXPECT_EQ(result.outcome, bv::RunOutcome::Done);
    ASSERT_EQ(result.problems.size(), 1u);
    // Once the waiting call returns, the run must no longer count as active, or the next start
    // would be refused.
    EXPECT_FALSE(bv::BackgroundRunActive());
}

TEST(BackgroundRun, CancelReachesTheWorkAndAThrowingWorkFails) {
    bv::RunResult cancelled = bv::RunInBackgroundAndWait(
        [](const bv::RunEvents& events) {
            // The work then polls until it sees the request, so a cancel that never arrived would
            // hang the test rather than fail an expectation. The work sets the Cancelled outcome
            // itself.
            bv::CancelBackgroundRun();  // as the Cancel button would, here from the worker itself
            bv::RunResult r;
            while (!events.Cancelled()) Sleep(1);
            r.outcome = bv::RunOutcome::Cancelled;
            return r;
        },
        {});
    EXPECT_EQ(cancelled.outcome, bv::RunOutcome::Cancelled);

    // The exception must not escape the worker. It comes back as a Failed result with one problem
    // carrying its text.
    bv::RunResult thrown = bv::RunInBackgroundAndWait(
        [](const bv::RunEvents&) -> bv::RunResult { throw std::runtime_error("plus de mémoire"); }, {});
    EXPECT_EQ(thrown.outcome, bv::RunOutcome::Failed);
    ASSERT_EQ(thrown.problems.size(), 1u);
    EXPECT_EQ(thrown.problems[0].detail, "plus de mémoire");
}

// What the work threw and the step it was at (its last status) come back in words.
TEST(BackgroundRun, AThrowingWorkNamesItsStepAndTheExceptionsText) {
    // The three cases are a standard exception with a step, a thrown int that has no text to show,
    // and an exception before any status, where the words leave the step out.
    const struct {
        std::function<void()> thrower;
        const char* step;
        const char* words;
    } cases[] = {
        {[] { throw std::runtime_error("plus de mémoire"); }, "Sauvegarde du dossier C:\\Données\\",
         "erreur inattendue à l'étape \"Sauvegarde du dossier C:\\Données\\\": plus de mémoire"},
        {[] { throw 42; }, "Lecture", "erreur inattendue à l'étape \"Lecture\": exception inconnue"},
        {[] { throw std::length_error("trop long"); }, "", "erreur inattendue: trop long"},
    };
    for (const auto& c : cases) {
        bv::RunResult thrown = bv::RunInBackgroundAndWait(
            [&](const bv::RunEvents& events) -> bv::RunResult {
                // An empty step sends no status at all. The view has no handlers here, yet the
                // last status must still be remembered as the step.
                if (*c.step) events.Status(c.step);
                c.thrower();
                return {};
            },
            {});
        EXPECT_EQ(thrown.outcome, bv::RunOutcome::Failed) << c.words;
        ASSERT_EQ(thrown.problems.size(), 1u) << c.words;
        EXPECT_EQ(thrown.problems[0].kind, bv::Problem::Kind::Unexpected);
        EXPECT_EQ(thrown.problems[0].item, c.step);
        EXPECT_EQ(bv::ProblemText(thrown.problems[0]), c.words);
    }
    // The function is not given the exception, so it has to be called inside the catch block,
    // where the current exception can still be examined.
    try {
        throw std::runtime_error("disque absent");
    } catch (...) {
        EXPECT_EQ(bv::UnexpectedErrorText("/list C:\\Sauvegardes"),
                  "erreur inattendue à l'étape \"/list C:\\Sauvegardes\": disque absent");
    }
}

TEST(BackgroundRun, OneRunAtATime) {
    bool firstEnded = false;
    // The first run sleeps 200 ms so that it is still active when the second start is tried and
    // refused.
    ASSERT_TRUE(bv::StartBackgroundRun([](const bv::RunEvents&) { Sleep(200); return bv::RunResult{}; }, {},
                                       [&](bv::RunResult) { firstEnded = true; }));
    EXPECT_FALSE(bv::StartBackgroundRun([](const bv::RunEvents&) { return bv::RunResult{}; }, {}, [](bv::RunResult) {}));
    // The end callback arrives through this thread's messages, so they must be pumped until it has
    // run. Leaving earlier would let it write to a local variable that is gone. WM_QUIT or an
    // error also ends the loop.
    MSG msg;
    while (!firstEnded && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    EXPECT_TRUE(firstEnded);
}

}  // namespace
