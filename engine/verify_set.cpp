#include "engine/verify_set.h"

#include <chrono>
#include <map>
#include <optional>
#include <vector>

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
    // The archives to read whole: the set's own, each with the count its log gives when it
    // has one; for a set of only what changed, every archive of its chain that holds a file of
    // its state (its list and chain read on the way).
    struct ArchiveToCheck {
        std::string path;
        std::optional<long long> files;
        std::string fault;  // already known not to be read: why
    };
    std::vector<ArchiveToCheck> archives;
    if (set.summary.kind == SetIndex::Kind::Incremental) {
        const SetContents contents = ReadContents(set, {}, {}, password);
        if (!contents.fault.empty()) {
            result.Add(Problem::Kind::FileUnsound, contents.archives.front().path, contents.fault);
            return finish();
        }
        for (const ArchiveReading& reading : contents.archives) archives.push_back({reading.path, std::nullopt, reading.fault});
    } else {
        // A full set with a file list: the list must read back whole.
        std::string fault;
        if (set.summary.kind == SetIndex::Kind::Full && !ReadSetFileList(indexPath, password, fault))
            result.Add(Problem::Kind::FileUnsound, FileListPathOf(indexPath), fault);
        const std::string log = ReadWholeFile(LogPathOf(indexPath)).value_or(std::string());
        std::map<std::string, int> seen;  // lines per folder so far: a folder may be listed twice
        for (const SetFolder& folder : set.folders)
            archives.push_back(
                {folder.archivePath, LoggedFileCount(log, folder.identifier + ".zip", folder.source, seen[folder.source]++), {}});
    }

    events.Total(0, int(archives.size() + set.keys.size()));
    int done = 0;
    for (const ArchiveToCheck& archive : archives) {
        if (events.Cancelled()) return finish();
        if (!archive.fault.empty()) {
            result.Add(Problem::Kind::FileUnsound, archive.path, archive.fault);
        } else {
            events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_ARCHIVE), {archive.path}));
            FileCheck check = CheckArchiveFile(archive.path, archive.files, events, password);
            if (check.cancelled) return finish();
            if (!check.sound) result.Add(Problem::Kind::FileUnsound, archive.path, check.why);
        }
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
