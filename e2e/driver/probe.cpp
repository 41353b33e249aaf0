/*
 * Measures a window's answer times on a worker thread that sends WM_NULL and adds up the results
 * in `figures`. That struct has no lock: StopProbe joins the worker before reading it, and
 * StartProbe stops the old worker before clearing it. The atomic flag is what the two threads
 * share while the probe runs.
 */
#include "probe.h"

#include "json.h"

#include <atomic>
#include <utility>
#include <vector>
#include <thread>

namespace bvdrive {

namespace {

// A message that took this long is counted as not answered.
constexpr UINT kNoAnswerMs = 10000;

struct ProbeFigures {
    long long sent = 0;
    long long over100 = 0;
    long long noAnswer = 0;
    double worstMs = 0;
    double worstAtMs = 0;  // when the worst message was sent, from the probe's start
    double totalMs = 0;
    std::vector<std::pair<double, double>> slow;  // (sent at, answer time) of the first answers over 100 ms
};

std::thread probeThread;
std::atomic<bool> probeStop{false};
ProbeFigures figures;

LONGLONG Frequency() {
    // The counter's frequency is fixed while the system runs, so it is asked for once.
    static const LONGLONG frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f.QuadPart; }();
    return frequency;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(Frequency());
}

void Probe(HWND hwnd, DWORD intervalMs) {
    // The interval in counter units: at 10,000,000 per second, 50 ms is 500,000. It must come out
    // above zero, because the loop at the end relies on `next` moving forward.
    const LONGLONG tick = Frequency() * intervalMs / 1000;
    LARGE_INTEGER next, now;
    QueryPerformanceCounter(&next);
    const LARGE_INTEGER started = next;
    // The flag is looked at once per round, so StopProbe can wait for a pending message and the
    // sleep after it.
    while (!probeStop && IsWindow(hwnd)) {
        LARGE_INTEGER sent;
        QueryPerformanceCounter(&sent);
        DWORD_PTR result = 0;
        // A message without an answer still counts in the sent, total and worst figures with the
        // time spent waiting.
        bool answered = SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kNoAnswerMs, &result) != 0;
        QueryPerformanceCounter(&now);
        double ms = Milliseconds(sent, now);
        ++figures.sent;
        figures.totalMs += ms;
        if (ms > figures.worstMs) {
            figures.worstMs = ms;
            figures.worstAtMs = Milliseconds(started, sent);
        }
        if (ms > 100) {
            ++figures.over100;
            if (figures.slow.size() < 20) figures.slow.emplace_back(Milliseconds(started, sent), ms);
        }
        if (!answered) ++figures.noAnswer;
        // A steady pace: the next message goes at the next tick; a late answer skips the ticks it covered.
        double late;
        // With a 50 ms tick, `next` at 100 and an answer at 230, `next` moves to 150, 200 and 250;
        // `late` is then -20 and the thread sleeps 20 ms.
        do {
            next.QuadPart += tick;
            late = Milliseconds(next, now);
        } while (late > 0);
        Sleep(static_cast<DWORD>(-late));
    }
}

}  // namespace

void StartProbe(HWND hwnd, DWORD intervalMs) {
    // Also needed because assigning to a std::thread that is still joinable ends the program.
    StopProbe();
    figures = {};
    probeStop = false;
    probeThread = std::thread(Probe, hwnd, intervalMs);
}

std::string StopProbe() {
    probeStop = true;
    // Without a running probe there is nothing to join, and the figures of the last run are
    // reported again.
    if (probeThread.joinable()) probeThread.join();
    JsonArray slow;
    for (auto [at, ms] : figures.slow)
        slow.Push(JsonArray().Push(std::to_string(static_cast<long long>(at + 0.5)))
                      .Push(std::to_string(static_cast<long long>(ms + 0.5))).Str());
    return JsonObject()
        .Add("sent", static_cast<int64_t>(figures.sent))
        .Add("worst_ms", static_cast<int64_t>(figures.worstMs + 0.5))
        .Add("worst_at_ms", static_cast<int64_t>(figures.worstAtMs + 0.5))
        .Add("over_100ms", static_cast<int64_t>(figures.over100))
        .Add("no_answer", static_cast<int64_t>(figures.noAnswer))
        .Add("mean_ms", static_cast<int64_t>(figures.sent ? figures.totalMs / figures.sent + 0.5 : 0))
        .Raw("slow", slow.Str())
        .Str();
}

}  // namespace bvdrive
