#pragma once
// Runs a long job on a helper thread while the calling thread keeps calling the caller's
// callbacks (pump, progress, cancel check), so a window thread stays responsive.
#include "zip_engine.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace bv::zip {

// What the job and the calling thread share.
struct JobControl {
    std::atomic<bool> stop{false};        // set when the caller cancels (or the job gives up)
    std::atomic<bool> cancelled{false};   // stop came from the caller
    std::atomic<bool> held{false};        // the caller asks the work to wait
    std::atomic<std::uint64_t> done{0};   // progress units done...
    std::atomic<std::uint64_t> total{0};  // ...out of this many (0: not known yet)

    // Asked by the work between blocks: waits while the caller holds it, then tells whether to stop.
    bool stopping() const {
        while (held.load(std::memory_order_relaxed) && !stop.load(std::memory_order_relaxed))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return stop.load(std::memory_order_relaxed);
    }
    void advance(std::uint64_t units) { done.fetch_add(units, std::memory_order_relaxed); }
};

// Runs `job` on a new thread and returns when it has ended. Meanwhile the calling thread
// calls callbacks.pump at least every 50 ms, callbacks.progress when the percentage
// changes (and 100 at the end), and callbacks.cancelRequested, which sets control.stop.
// An exception thrown by the job is caught there; its text is returned (empty if none).
std::string RunWhilePumping(JobControl& control, const Callbacks& callbacks, const std::function<void()>& job);

}  // namespace bv::zip
