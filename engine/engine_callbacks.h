#pragma once
// How the backup engine reports to the window and learns that the user wants to stop.
// Plain process-wide state, used on the window thread only.
#include <functional>
#include <string>

namespace bv {

using StatusCallback = std::function<void(const std::string& text)>;
// A maximum of 0 keeps the bar's current maximum and moves only the position.
using ProgressCallback = std::function<void(int position, int maximum)>;

struct EngineCallbacks {
    StatusCallback status;
    ProgressCallback stepProgress;
    ProgressCallback totalProgress;
    bool complete() const { return status && stepProgress && totalProgress; }
};

void SetEngineCallbacks(StatusCallback status, ProgressCallback step, ProgressCallback total);
const EngineCallbacks& Callbacks();

// The cancel flag: false at start, set by RequestCancel, reset by backup and restore as they begin.
void RequestCancel();
void ResetCancel();
bool CancelRequested();

}  // namespace bv
