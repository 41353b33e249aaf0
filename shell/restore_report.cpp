/*
 * Builds the text of the question asked before a restore and turns a finished run's result into
 * message boxes. The problems are sorted by kind: some get a box of their own as the loop meets
 * them, others are gathered as lines into a single warning shown after the loop. The wording comes
 * from string resources filled in by FormatMsg, and long lists pass through one helper that cuts
 * them. An index problem ends the report before the rest is looked at.
 */
#include "shell/restore_report.h"

#include <chrono>

#include "base/elapsed_time.h"
#include "engine/faults_msg.h"
#include "shell/main_msg.h"
#include "shell/verify_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"

namespace bv {

namespace {

constexpr size_t kListedAtMost = 10;

// With 12 entries, indexes 0 to 9 are joined and IDS_LIST_MORE follows as an eleventh line; with
// exactly 10 nothing is added. An empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kListedAtMost; ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    if (lines.size() > kListedAtMost) text += "\r\n" + LoadMsg(IDS_LIST_MORE);
    return text;
}

// The line of the end-of-run warning for a problem, or "" for one said otherwise or not at all.
std::string WarningLine(const Problem& problem) {
    using Kind = Problem::Kind;
    switch (problem.kind) {
        case Kind::DestinationRefused: return FormatMsg(LoadMsg(IDS_RESTORE_REFUSED_LINE), {problem.item, problem.detail});
        case Kind::ArchiveUnsound:
            return FormatMsg(LoadMsg(IDS_RESTORE_UNSOUND_ARCHIVE_LINE), {problem.item, problem.detail});
        case Kind::NotRemoved: return FormatMsg(LoadMsg(IDS_RESTORE_NOT_REMOVED_LINE), {problem.item});
        case Kind::ExportUnsound:
            if (problem.detail.empty()) return FormatMsg(LoadMsg(IDS_RESTORE_UNSOUND_EXPORT_LINE), {problem.item});
            return FormatMsg(LoadMsg(IDS_RESTORE_FOREIGN_KEY_LINE), {problem.item, problem.detail});
        default: return {};
    }
}

}  // namespace

std::string RestoreConfirmationText(const std::string& line, const std::vector<std::string>& emptied,
                                    const std::vector<std::string>& emptiedForGood) {
    std::string question = FormatMsg(LoadMsg(IDS_CONFIRM_RESTORE), {line});
    // Each longer message takes the question built so far as its first argument, so the texts
    // nest. The second list counts just when the first has entries: emptiedForGood is ignored if
    // emptied is empty.
    if (emptied.empty()) return question;
    question = FormatMsg(LoadMsg(IDS_CONFIRM_RESTORE_EMPTIES), {question, Lines(emptied)});
    if (emptiedForGood.empty()) return question;
    return FormatMsg(LoadMsg(IDS_CONFIRM_RESTORE_FOR_GOOD), {question, Lines(emptiedForGood)});
}

void ShowRestoreResult(const RunResult& result, bool hadSomethingToRestore) {
    using Kind = Problem::Kind;
    if (result.Has(Kind::IndexMissing) || result.Has(Kind::IndexUnsound)) {
        for (const Problem& problem : result.problems)
            if (problem.kind == Kind::IndexMissing)
                ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_INDEX_NOT_FOUND), {problem.item}));
            else if (problem.kind == Kind::IndexUnsound)
                ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_VERIFY_LINE), {problem.item, problem.detail}));
        return;
    }
    // Refusals and unsound archives or exports first, each named; then what could not be
    // removed, which may be long, cut after ten.
    std::string warning;
    // Kept apart so that the cut applies to these lines alone and cannot hide a refusal or an
    // unsound archive. The NotRemoved test has to come before the last WarningLine call, which
    // returns a line for that kind too.
    std::vector<std::string> notRemoved;
    for (const Problem& problem : result.problems) {
        if (problem.kind == Kind::FolderNotMade)
            ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_CANNOT_MAKE_RESTORE_FOLDER), {problem.item, problem.detail}));
        else if (problem.kind == Kind::ExtractErrors)
            ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_EXTRACT_ERRORS), {problem.item}));
        else if (problem.kind == Kind::NotRemoved)
            notRemoved.push_back(WarningLine(problem));
        else if (std::string line = WarningLine(problem); !line.empty())
            warning += (warning.empty() ? "" : "\r\n") + line;
    }
    for (const Problem& note : result.notes)
        if (note.kind == Kind::AllFilesExist)
            ShowMessage(MsgKind::Information, FormatMsg(LoadMsg(IDS_RESTORE_ALL_FILES_EXIST), {note.item}));
    if (!notRemoved.empty()) warning += (warning.empty() ? "" : "\r\n") + Lines(notRemoved);
    if (!warning.empty()) ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_RESTORE_PROBLEMS), {warning}));
    // Comes after the warnings, so a cancelled or failed run still reports its problems and merely
    // goes without the elapsed time.
    if (result.outcome == RunOutcome::Cancelled || result.outcome == RunOutcome::Failed || !hadSomethingToRestore) return;
    auto elapsed = std::chrono::milliseconds(static_cast<long long>(result.seconds * 1000));
    ShowMessage(MsgKind::Information, FormatMsg(LoadMsg(IDS_RESTORE_DONE), {ElapsedTimeText(elapsed)}));
}

}  // namespace bv
