#pragma once
// How quickly a window answers: a thread of the driver sends it WM_NULL at a steady pace and
// keeps the worst answer time, for benchmarks that must show the window stays responsive.
#include <windows.h>

#include <string>

namespace bvdrive {

// Starts probing `hwnd` every `intervalMs`; a probe already running is stopped first.
void StartProbe(HWND hwnd, DWORD intervalMs);

// Stops the probe and answers {"sent", "worst_ms", "worst_at_ms" (from the start), "over_100ms",
// "no_answer", "mean_ms", "slow": [[sent at, answer ms] of the first 20 answers over 100 ms]}.
std::string StopProbe();

}  // namespace bvdrive
