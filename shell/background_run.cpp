/*
 * Runs one piece of work on its own thread and brings its events back to the starting thread as
 * messages to a message-only window. StartBackgroundRun makes the window, stores the run in g_run,
 * then starts the worker. EventsFor wraps the view so that status and progress are posted without
 * waiting, while questions are sent and block the worker until answered. Cancel and hold go the
 * other way, as atomic flags that the work polls. The last message, kDone, ends the run, so the
 * starting thread must keep processing messages.
 */
#include "shell/background_run.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "engine/unexpected_error.h"
#include "win/message_pump.h"

namespace bv {

namespace {

// kStatus and kDone carry a heap object in lp that the receiver must free; kStep and kTotal carry
// position and maximum; kCall only borrows a function that the waiting worker still owns.
enum : UINT {
    kStatus = WM_APP + 40,
    kStep,
    kTotal,
    kCall,
    kDone,
};

struct Run {
    HWND window = nullptr;  // message-only window of the starting thread
    RunView view;
    RunDone done;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> hold{false};
    std::string step;  // the work's last status: touched by the worker only
};

std::unique_ptr<Run> g_run;  // used on the starting thread only; the worker gets its own pointer

LRESULT CALLBACK RunWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    Run* run = g_run.get();
    switch (message) {
    case kStatus: {
        // Taken over before the test, so the text is freed even when the view has no status
        // handler.
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lp));
        if (run && run->view.status) run->view.status(*text);
        return 0;
    }
    case kStep:
        if (run && run->view.stepProgress) run->view.stepProgress(int(wp), int(lp));
        return 0;
    case kTotal:
        if (run && run->view.totalProgress) run->view.totalProgress(int(wp), int(lp));
        return 0;
    case kCall:
        (*reinterpret_cast<const std::function<void()>*>(lp))();
        return 0;
    case kDone: {
        std::unique_ptr<RunResult> result(reinterpret_cast<RunResult*>(lp));
        // g_run is emptied before `done` is called, so `done` may start the next run. The join is
        // short, as posting kDone is the worker's last act, and it must come before the Run is
        // freed, since the worker holds a pointer to it.
        std::unique_ptr<Run> ended = std::move(g_run);
        if (ended->worker.joinable()) ended->worker.join();
        DestroyWindow(ended->window);
        if (ended->done) ended->done(std::move(*result));
        return 0;
    }
    }
    return DefWindowProcW(window, message, wp, lp);
}

HWND MakeRunWindow() {
    static const wchar_t* kClass = L"BrimvaultBackgroundRun";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RunWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        registered = RegisterClassW(&windowClass) != 0;
    }
    return CreateWindowW(kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void Post(HWND window, UINT message, WPARAM wp, LPARAM lp) { PostMessageW(window, message, wp, lp); }

void PostText(HWND window, const std::string& text) {
    auto* copy = new std::string(text);
    if (!PostMessageW(window, kStatus, 0, LPARAM(copy))) delete copy;
}

// Runs `call` on the starting thread and returns when it is done.
void CallOnStartingThread(HWND window, const std::function<void()>& call) {
    // SendMessageW returns only after the window procedure has handled the message, so the pointer
    // to `call`, and the locals it captures by reference, stay valid throughout.
    SendMessageW(window, kCall, 0, LPARAM(&call));
}

RunEvents EventsFor(Run* run) {
    HWND window = run->window;
    RunEvents events;
    events.status = [run, window](const std::string& text) {
        run->step = text;
        PostText(window, text);
    };
    events.stepProgress = [window](int position, int maximum) { Post(window, kStep, WPARAM(position), LPARAM(maximum)); };
    events.totalProgress = [window](int position, int maximum) { Post(window, kTotal, WPARAM(position), LPARAM(maximum)); };
    events.cancelRequested = [run] { return run->cancel.load(); };
    events.holdRequested = [run] { return run->hold.load(); };
    // Set only when the view has a handler; otherwise the event stays empty instead of calling an
    // empty function.
    if (run->view.fileLimit) {
        events.fileLimit = [run, window](const std::string& folder, long long count) {
            FileLimitAnswer answer = FileLimitAnswer::Ignore;
            CallOnStartingThread(window, [&] { answer = run->view.fileLimit(folder, count); });
            return answer;
        };
    }
    if (run->view.fileSkipped) {
        events.fileSkipped = [run, window](const std::string& name) {
            CallOnStartingThread(window, [&] { run->view.fileSkipped(name); });
        };
    }
    return events;
}

}  // namespace

bool StartBackgroundRun(RunWork work, RunView view, RunDone done) {
    if (g_run) return false;
    auto run = std::make_unique<Run>();
    run->window = MakeRunWindow();
    if (!run->window) return false;
    // In place before the thread starts, because the worker reads the view without a lock.
    run->view = std::move(view);
    run->done = std::move(done);
    Run* raw = run.get();
    g_run = std::move(run);
    raw->worker = std::thread([raw, work = std::move(work)] {
        auto result = std::make_unique<RunResult>();
        try {
            *result = work(EventsFor(raw));
        } catch (...) {
            // An exception leaving a std::thread would end the whole process, so it becomes a
            // result, with the last status telling which step was under way.
            FailUnexpectedly(*result, raw->step);
        }
        RunResult* posted = result.release();
        if (!PostMessageW(raw->window, kDone, 0, LPARAM(posted))) delete posted;
    });
    return true;
}

void CancelBackgroundRun() {
    if (g_run) g_run->cancel = true;
}

void HoldBackgroundRun(bool hold) {
    if (g_run) g_run->hold = hold;
}

bool BackgroundRunActive() { return g_run != nullptr; }

RunResult RunInBackgroundAndWait(RunWork work, RunView view) {
    RunResult outcome;
    bool ended = false;
    if (!StartBackgroundRun(std::move(work), std::move(view), [&](RunResult result) {
            outcome = std::move(result);
            ended = true;
        })) {
        outcome.outcome = RunOutcome::Failed;
        return outcome;
    }
    // `done` runs inside DispatchOne, on this same thread, so `ended` needs no lock and the loop
    // stops right after the message that brought the result.
    MSG msg;
    while (!ended && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchOne(msg);
    return outcome;
}

}  // namespace bv
