/*
 * Turns the result of a set's check into one message box. A missing index is looked for first and
 * ends the report; otherwise the outcome picks the message, and UnsoundFileLines supplies the list
 * for the warning.
 */
#include "shell/verify_report.h"

#include "shell/main_msg.h"
#include "shell/verify_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"

namespace bv {

std::string UnsoundFileLines(const RunResult& result) {
    std::string lines;
    for (const Problem& problem : result.problems)
        if (problem.kind == Problem::Kind::FileUnsound || problem.kind == Problem::Kind::IndexUnsound)
            lines += (lines.empty() ? "" : "\r\n") + FormatMsg(LoadMsg(IDS_VERIFY_LINE), {problem.item, problem.detail});
    return lines;
}

void ShowVerifyResult(const RunResult& result) {
    for (const Problem& problem : result.problems)
        if (problem.kind == Problem::Kind::IndexMissing) {
            ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_INDEX_NOT_FOUND), {problem.item}));
            return;
        }
    switch (result.outcome) {
    case RunOutcome::Cancelled: return;
    case RunOutcome::Done: ShowMessage(MsgKind::Information, LoadMsg(IDS_VERIFY_SOUND)); return;
    // Every outcome but Cancelled and Done lands here.
    default: ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_VERIFY_DAMAGED), {UnsoundFileLines(result)})); return;
    }
}

}  // namespace bv
