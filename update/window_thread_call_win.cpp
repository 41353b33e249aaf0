/*
 * Runs a function on a window's thread while the calling thread waits. RunOnWindowThread posts a
 * message, the subclass procedure set by AttachWindowThreadCalls passes it to RunWindowThreadCall,
 * and an event wakes the caller. The window must be attached first, and the caller must not be on
 * the window's own thread, which could then not handle the message.
 */
#include "update/window_thread_call_win.h"

#include <commctrl.h>

#include <atomic>
#include <memory>

#include "win/unique_handle.h"

namespace bv {

namespace {

// The step out of kPosted is an atomic exchange to either kRunning or kGivenUp, so a call is run
// or abandoned, not both.
enum Phase { kPosted, kRunning, kDone, kGivenUp };

// Shared by the waiting thread and the window's thread; whichever ends last frees it.
struct PendingCall {
    std::function<void()> call;
    UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> phase{kPosted};
};

constexpr DWORD kWindowCheckMs = 200;
constexpr UINT_PTR kSubclassId = 0x42765543;  // "BvUC"

LRESULT CALLBACK CallsProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == kWindowThreadCallMessage) {
        RunWindowThreadCall(lp);
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(window, CallsProc, kSubclassId);
    return DefSubclassProc(window, msg, wp, lp);
}

}  // namespace

bool AttachWindowThreadCalls(HWND window) {
    return SetWindowSubclass(window, CallsProc, kSubclassId, 0) != FALSE;
}

bool RunOnWindowThread(HWND window, const std::function<void()>& call) {
    auto pending = std::make_shared<PendingCall>();
    pending->call = call;
    if (!pending->done || !IsWindow(window)) return false;
    // The message carries its own reference; RunWindowThreadCall takes it over, and a failed post
    // deletes it here.
    auto* posted = new std::shared_ptr<PendingCall>(pending);
    if (!PostMessageW(window, kWindowThreadCallMessage, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
        return false;
    }
    while (WaitForSingleObject(pending->done.get(), kWindowCheckMs) == WAIT_TIMEOUT) {
        if (IsWindow(window)) continue;
        // A destroyed window drops its queued messages: give up unless the call already runs.
        int expected = kPosted;
        // When the exchange fails the call has already started, so waiting goes on and the
        // caller's variables it refers to stay alive.
        if (pending->phase.compare_exchange_strong(expected, kGivenUp)) return false;
    }
    return true;
}

void RunWindowThreadCall(LPARAM lp) {
    std::unique_ptr<std::shared_ptr<PendingCall>> posted(reinterpret_cast<std::shared_ptr<PendingCall>*>(lp));
    if (!posted || !*posted) return;
    PendingCall& pending = **posted;
    int expected = kPosted;
    if (!pending.phase.compare_exchange_strong(expected, kRunning)) return;
    // An exception must not pass through the window procedure; it is dropped, and the waiting
    // thread is still woken and returns true.
    try {
        pending.call();
    } catch (...) {
    }
    pending.phase = kDone;
    SetEvent(pending.done.get());
}

}  // namespace bv
