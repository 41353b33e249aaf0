/*
 * Turns the result of a finished backup into message boxes, shown one after another on the calling
 * thread. The problems are walked twice: the first pass shows the errors of single items and
 * gathers the left-out files into one warning, the second shows a full disk or a failed index. The
 * closing message depends only on the index path, so it can follow errors.
 */
#include "shell/backup_report.h"

#include <chrono>

#include "base/elapsed_time.h"
#include "engine/prune_sets.h"
#include "shell/backup_msg.h"
#include "shell/verify_msg.h"
#include "shell/verify_report.h"
#include "win/message_box.h"
#include "win/string_table.h"

namespace bv {

void ShowBackupResult(const RunResult& result) {
    using K = Problem::Kind;
    if (result.outcome == RunOutcome::Cancelled) return;
    std::string leftOut;
    for (const Problem& problem : result.problems) {
        switch (problem.kind) {
        case K::FolderEmpty:
        case K::ArchiveFailed: ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_ERR_SAVE_DIR), {problem.item})); break;
        case K::KeyMissing: ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_ERR_SAVE_KEY), {problem.item})); break;
        case K::DestinationFailed: ShowMessage(MsgKind::Error, LoadMsg(IDS_CANNOT_CREATE_DESTINATION)); break;
        case K::PrivilegeFailed:
        case K::ToolNotStarted: ShowMessage(MsgKind::Error, problem.detail); break;
        case K::FileLeftOut: leftOut += "\r\n" + problem.item; break;
        case K::PatternRefused: ShowMessage(MsgKind::Error, problem.detail); break;
        case K::FileUnsound:
            ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_BACKUP_UNSOUND), {UnsoundFileLines(result)}));
            break;
        // DiskFull and IndexFailed end up here too; they wait for the second pass, so that they
        // come after the left-out files.
        default: break;
        }
    }
    if (!leftOut.empty()) {
        std::string text = FormatMsg(LoadMsg(IDS_FILES_LEFT_OUT), {leftOut});
        if (!result.logPath.empty()) text += "\r\n\r\n" + FormatMsg(LoadMsg(IDS_SEE_LOG), {result.logPath});
        ShowMessage(MsgKind::Warning, text);
    }
    for (const Problem& problem : result.problems) {
        // With "D:\sets\docs.zip" the last separator is at 7, so the first 8 characters,
        // "D:\sets\", are named. Without a separator, npos + 1 wraps to 0 and the folder is empty.
        // The break means that problems later in the list are not shown by this pass.
        if (problem.kind == K::DiskFull) {
            // The item is the file that did not fit: name its folder.
            std::string folder = problem.item.substr(0, problem.item.find_last_of("\\/") + 1);
            ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_BACKUP_DISK_FULL), {folder}));
            break;
        }
        if (problem.kind == K::IndexFailed) ShowMessage(MsgKind::Error, problem.detail);
    }
    if (!result.indexPath.empty()) {
        // The seconds are fractional: 2.5 becomes 2500 ms, and anything below a millisecond is cut
        // off.
        auto elapsed = std::chrono::milliseconds(static_cast<long long>(result.seconds * 1000));
        std::string text = FormatMsg(LoadMsg(IDS_BACKUP_DONE), {ElapsedTimeText(elapsed)});
        if (result.pruned) text += "\r\n" + PruneSummaryText(result.setsRemoved, result.bytesFreed);
        ShowMessage(MsgKind::Information, text);
    }
}

}  // namespace bv
