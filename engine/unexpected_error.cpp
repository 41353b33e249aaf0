/*
 * Records the last status text of a run and turns the exception being handled into a failed result
 * that names that step.
 */
#include "engine/unexpected_error.h"

#include <exception>

#include "engine/faults_msg.h"
#include "win/string_table.h"

namespace bv {

RunEvents EventsKeepingStep(const RunEvents& events, std::string& step) {
    RunEvents kept = events;
    // The wrapper holds its own copy of the original callback, which may be empty, but only a
    // reference to `step`.
    kept.status = [&step, status = events.status](const std::string& text) {
        step = text;
        if (status) status(text);
    };
    return kept;
}

std::string CurrentExceptionText() {
    try {
        // Rethrowing lets the clauses below sort the exception by type.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return LoadMsg(IDS_UNKNOWN_EXCEPTION);
    }
}

void FailUnexpectedly(RunResult& result, const std::string& step) {
    result.outcome = RunOutcome::Failed;
    result.Add(Problem::Kind::Unexpected, step, CurrentExceptionText());
}

}  // namespace bv
