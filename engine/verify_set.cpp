#include "engine/verify_set.h"

#include <chrono>
#include <map>

#include "base/backup_names.h"
#include "base/file_io.h"
#include "base/logged_file_counts.h"
#include "base/set_index.h"
#include "base/path_text.h"
#include "engine/backup_log.h"
#include "engine/engine_msg.h"
#include "engine/set_chain.h"
#include "engine/set_checks.h"
#include "engine/set_model.h"
#include "win/string_table.h"

namespace bv {

RunResult VerifySet(const std::string& indexPath, const RunEvents& events, std::string_view password) {
    const auto started = std::chrono::steady_clock::now();
    RunResult result;
    auto finish = [&] {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (events.Cancelled()) result.outcome = RunOutcome::Cancelled;
        else if (!result.problems.empty()) result.outcome = RunOutcome::Failed;
        return result;
    };
    // Held while it is read, as a restore holds it: a prune started meanwhile leaves it alone.
    const Set set = OpenSet(indexPath, true);
    if (set.verdict == SetIndex::Verdict::Missing) {
        result.Add(Problem::Kind::IndexMissing, indexPath);
        return finish();
    }
    if (!set.Sound()) {
        result.Add(Problem::Kind::IndexUnsound, indexPath, set.fault);
        return finish();
    }
    // The log, when the set has one, says how many files went into each archive.
    const std::string log = ReadWholeFile(LogPathOf(indexPath)).value_or(std::string());

    // A set with a file list: the list must read back whole.
    if (set.summary.kind != SetIndex::Kind::Whole) {
        std::string fault;
        if (!ReadSetFileList(indexPath, password, fault)) result.Add(Problem::Kind::FileUnsound, FileListPathOf(indexPath), fault);
    }
    if (set.summary.kind == SetIndex::Kind::Incremental) {
        // Every set of its chain that it reads from: each archive that holds a file of its state.
        const Chain chain = OpenChain(indexPath, true);
        if (!chain.sound) {
            result.Add(Problem::Kind::FileUnsound, indexPath, chain.fault);
            return finish();
        }
        const SetContents contents = ReadContents(set, {}, {}, password);
        events.Total(0, int(contents.archives.size() + set.keys.size()));
        int done = 0;
        for (const ArchiveReading& reading : contents.archives) {
            if (events.Cancelled()) return finish();
            if (!reading.read) {
                result.Add(Problem::Kind::FileUnsound, reading.path, reading.fault);
            } else {
                events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_ARCHIVE), {reading.path}));
                FileCheck check = CheckArchiveFile(reading.path, std::nullopt, events, password);
                if (check.cancelled) return finish();
                if (!check.sound) result.Add(Problem::Kind::FileUnsound, reading.path, check.why);
            }
            events.Total(++done, 0);
        }
        for (const SetKey& key : set.keys) {
            if (events.Cancelled()) return finish();
            FileCheck check = CheckExportFile(key.exportPath, key.keyPath, password);
            if (!check.sound) result.Add(Problem::Kind::FileUnsound, key.exportPath, check.why);
            events.Total(++done, 0);
        }
        return finish();
    }

    const int total = int(set.folders.size() + set.keys.size());
    events.Total(0, total);
    int done = 0;
    std::map<std::string, int> seen;  // lines per folder so far: a folder may be listed twice
    for (const SetFolder& folder : set.folders) {
        if (events.Cancelled()) return finish();
        const std::string& archive = folder.archivePath;
        events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_ARCHIVE), {archive}));
        FileCheck check = CheckArchiveFile(
            archive, LoggedFileCount(log, folder.identifier + ".zip", folder.source, seen[folder.source]++), events, password);
        if (check.cancelled) return finish();
        if (!check.sound) result.Add(Problem::Kind::FileUnsound, archive, check.why);
        events.Total(++done, 0);
    }
    for (const SetKey& key : set.keys) {
        if (events.Cancelled()) return finish();
        events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_EXPORT), {key.exportPath}));
        FileCheck check = CheckExportFile(key.exportPath, key.keyPath, password);
        if (!check.sound) result.Add(Problem::Kind::FileUnsound, key.exportPath, check.why);
        events.Total(++done, 0);
    }
    return finish();
}

}  // namespace bv
