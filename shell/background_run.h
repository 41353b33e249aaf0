#pragma once
// Long engine work (a backup, later a restore) on a worker thread. The worker never touches a
// window: its status and progress are posted to the thread that started it, its questions are
// asked there and answered back, and its result arrives there when the thread has ended. One
// run at a time.
#include <functional>
#include <string>

#include "engine/run_events.h"
#include "engine/run_result.h"

namespace bv {

// What the starting thread does with the run's events. Every member may be left empty.
struct RunView {
    std::function<void(const std::string& text)> status;
    std::function<void(int position, int maximum)> stepProgress;
    std::function<void(int position, int maximum)> totalProgress;
    // Questions, answered on the starting thread while the worker waits.
    std::function<FileLimitAnswer(const std::string& folder, long long count)> fileLimit;
    std::function<void(const std::string& fileName)> fileSkipped;
};

using RunWork = std::function<RunResult(const RunEvents& events)>;
using RunDone = std::function<void(RunResult result)>;

// Starts `work` on a new thread. `done` runs on this thread once the worker has ended (also
// when it threw: then the result is Failed with the reason). False when a run is going.
bool StartBackgroundRun(RunWork work, RunView view, RunDone done);

// Asks the running work to stop at its next test; does nothing when no run is going.
void CancelBackgroundRun();
// While held, the running work waits between blocks (the user is asked whether to cancel).
void HoldBackgroundRun(bool hold);
bool BackgroundRunActive();

// Starts the work and processes this thread's messages until it has ended; its result.
RunResult RunInBackgroundAndWait(RunWork work, RunView view);

}  // namespace bv
