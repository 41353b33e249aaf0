#include "pump_loop.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace bv::zip {

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(25);

int PercentOf(const JobControl& control) {
    std::uint64_t total = control.total.load(std::memory_order_relaxed);
    std::uint64_t done = control.done.load(std::memory_order_relaxed);
    if (total == 0) return 0;
    if (done >= total) return 100;
    return static_cast<int>(done * 100 / total);
}

}  // namespace

std::string RunWhilePumping(JobControl& control, const Callbacks& callbacks, const std::function<void()>& job) {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::string failure;

    // The caller's cancel and hold, asked at every tick and once before the start: a job
    // cancelled already writes nothing.
    auto askCaller = [&] {
        if (callbacks.cancelRequested && !control.cancelled && callbacks.cancelRequested()) {
            control.cancelled = true;
            control.stop = true;
        }
        if (callbacks.holdRequested) control.held = callbacks.holdRequested();
    };
    askCaller();
    std::thread worker([&] {
        try {
            job();
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "unexpected error";
        } catch (...) {
            failure = "unexpected error";
        }
        std::lock_guard lock(mutex);
        finished = true;
        ended.notify_all();
    });

    int shown = -1;
    auto report = [&] {
        if (!callbacks.progress) return;
        int percent = PercentOf(control);
        if (percent != shown) {
            shown = percent;
            callbacks.progress(percent);
        }
    };
    // The callbacks are the caller's code: if one throws, the job is stopped and joined
    // before the exception goes on, so no thread is left running.
    try {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (ended.wait_for(lock, kPumpInterval, [&] { return finished; })) break;
            }
            askCaller();
            report();
            if (callbacks.pump) callbacks.pump();
        }
    } catch (...) {
        control.stop = true;
        worker.join();
        throw;
    }
    control.held = false;  // nobody is left to release it
    worker.join();
    if (!control.stopping() && failure.empty() && callbacks.progress && shown != 100) callbacks.progress(100);
    return failure;
}

}  // namespace bv::zip
