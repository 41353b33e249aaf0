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
#include "engine/set_checks.h"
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
    const SetIndex index = ReadSetIndex(indexPath);
    if (index.verdict == SetIndex::Verdict::Missing) {
        result.Add(Problem::Kind::IndexMissing, indexPath);
        return finish();
    }
    if (index.verdict != SetIndex::Verdict::Sound) {
        result.Add(Problem::Kind::IndexUnsound, indexPath, SetIndexFaultText(index));
        return finish();
    }
    const std::vector<IniEntry>& dirs = index.dirs;
    const std::vector<IniEntry>& keys = index.keys;
    // The log, when the set has one, says how many files went into each archive.
    const std::string log = ReadWholeFile(LogPathOf(indexPath)).value_or(std::string());

    const std::string folder = WithTrailingSeparator(ExtractFileDir(indexPath));
    const int total = int(dirs.size() + keys.size());
    events.Total(0, total);
    int done = 0;
    std::map<std::string, int> seen;  // lines per folder so far: a folder may be listed twice
    for (const IniEntry& entry : dirs) {
        if (events.Cancelled()) return finish();
        const std::string archive = folder + entry.key + ".zip";
        events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_ARCHIVE), {archive}));
        FileCheck check =
            CheckArchiveFile(archive, LoggedFileCount(log, entry.key + ".zip", entry.value, seen[entry.value]++), events, password);
        if (check.cancelled) return finish();
        if (!check.sound) result.Add(Problem::Kind::FileUnsound, archive, check.why);
        events.Total(++done, 0);
    }
    for (const IniEntry& entry : keys) {
        if (events.Cancelled()) return finish();
        const std::string exportPath = folder + entry.key + ".reg";
        events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_EXPORT), {exportPath}));
        FileCheck check = CheckExportFile(exportPath, entry.value, password);
        if (!check.sound) result.Add(Problem::Kind::FileUnsound, exportPath, check.why);
        events.Total(++done, 0);
    }
    return finish();
}

}  // namespace bv
