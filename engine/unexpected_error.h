#pragma once
// An exception that a run did not expect, turned into what a run tells its caller: a failed
// result naming the step the run was at (the last status it gave) and the exception's text.
#include <string>

#include "engine/run_events.h"
#include "engine/run_result.h"

namespace bv {

// Events that pass everything on to `events` and keep the last status text in `step`, which
// must outlive them.
RunEvents EventsKeepingStep(const RunEvents& events, std::string& step);

// The text of the exception being handled. Call it inside a catch block only.
std::string CurrentExceptionText();

// Marks `result` failed by the exception being handled, thrown at `step` (empty: unknown).
// Call it inside a catch block only.
void FailUnexpectedly(RunResult& result, const std::string& step);

}  // namespace bv
