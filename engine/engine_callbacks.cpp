/*
 * Keeps the callbacks and the cancel flag in file-local globals; a cancel request stays set until
 * ResetCancel.
 */
#include "engine/engine_callbacks.h"

#include <atomic>

namespace bv {

namespace {
EngineCallbacks g_callbacks;
std::atomic<bool> g_cancel{false};
}  // namespace

void SetEngineCallbacks(StatusCallback status, ProgressCallback step, ProgressCallback total) {
    g_callbacks = {std::move(status), std::move(step), std::move(total)};
}

// Before the first SetEngineCallbacks all three functions are empty, and calling one throws.
const EngineCallbacks& Callbacks() { return g_callbacks; }

void RequestCancel() { g_cancel = true; }
void ResetCancel() { g_cancel = false; }
bool CancelRequested() { return g_cancel; }

}  // namespace bv
