/*
 * Restores chosen files and registry keys of a backup set, either to where they were saved or into
 * one target folder. RestorePicked opens the set, settles the target, reads the archive
 * directories the picks may reach and sorts the picked files into plans. One PickedRestorer then
 * works through the plans and after them the keys, adding problems and items to the shared result
 * and lines to its own log. Those lines must be handed over before the closing step, which sets
 * duration and outcome and appends a section to the set's log. An early failure ends the run
 * without that step.
 */
#include "engine/restore_picked.h"

#include <windows.h>

#include <chrono>
#include <map>
#include <unordered_set>

#include "base/elapsed_time.h"
#include "base/restore_pick.h"
#include "engine/backup_log.h"
#include "engine/create_backup.h"
#include "engine/engine_msg.h"
#include "engine/opened_export.h"
#include "engine/path_checks.h"
#include "engine/crypt_msg.h"
#include "engine/pick_msg.h"
#include "engine/registry_keys.h"
#include "engine/registry_tool.h"
#include "engine/restore_destination.h"
#include "engine/run_and_wait.h"
#include "engine/set_checks.h"
#include "engine/set_contents.h"
#include "engine/set_model.h"
#include "win/long_path.h"
#include "win/string_table.h"

namespace bv {

namespace {

using Kind = Problem::Kind;
using zip::WhenFileExists;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an answer is added. KeepBoth, and a value outside the enumeration, reach the last return.
std::string AnswerText(WhenFileExists answer) {
    switch (answer) {
    case WhenFileExists::Skip: return LoadMsg(IDS_PICK_ANSWER_SKIP);
    case WhenFileExists::Replace: return LoadMsg(IDS_PICK_ANSWER_REPLACE);
    case WhenFileExists::KeepBoth: break;
    }
    return LoadMsg(IDS_PICK_ANSWER_KEEP_BOTH);
}

// WriteFailed leaves the switch and shares the last return with a value outside the enumeration,
// so the caller gets a text for whatever the engine reports.
std::string EntryFaultText(zip::ExtractProblem problem) {
    switch (problem) {
    case zip::ExtractProblem::Refused: return LoadMsg(IDS_PICK_ENTRY_REFUSED);
    case zip::ExtractProblem::Damaged: return LoadMsg(IDS_PICK_ENTRY_DAMAGED);
    case zip::ExtractProblem::Unsupported: return LoadMsg(IDS_PICK_ENTRY_UNSUPPORTED);
    case zip::ExtractProblem::PasswordNeeded: return LoadMsg(IDS_CRYPT_ENTRY_PASSWORD_NEEDED);
    case zip::ExtractProblem::PasswordWrong: return LoadMsg(IDS_CRYPT_ENTRY_PASSWORD_WRONG);
    case zip::ExtractProblem::WriteFailed: break;
    }
    return LoadMsg(IDS_PICK_ENTRY_NOT_WRITTEN);
}

// What a saved folder's archive holds of the picks: its directory, read once, and the names of
// the picked entries.
struct FolderPlan {
    // Both pointers lead into the set and the contents held by RestorePicked, which must outlive
    // the plan.
    const SetFolder* folder = nullptr;
    const ArchiveReading* archive = nullptr;
    std::unordered_set<std::string> entries;
    // Sum of the sizes of the picked files, compared with the free space before anything is
    // extracted.
    std::uint64_t bytes = 0;
};

// One object serves the whole run, so the log collects the lines of all plans and keys in order.
// It keeps references to the request, the events and the result, which must outlive it. An empty
// target_ means original places; the methods branch on that alone.
class PickedRestorer {
public:
    PickedRestorer(const PickedRestoreRequest& request, const RunEvents& events, RunResult& result,
                   std::string backupFolder, std::string target)
        : request_(request), events_(events), result_(result), backupFolder_(std::move(backupFolder)),
          target_(std::move(target)), word_(LoadMsg(IDS_PICK_RESTORED_WORD)), when_(CurrentLocalDateTime()) {}

    // An empty pick list takes everything. Files and keys both go through this test, so the two
    // follow the same rule.
    bool Picked(const std::string& savedPath) const {
        return request_.picks.empty() || AnyPickTakes(request_.picks, savedPath);
    }
    void Folder(const FolderPlan& plan);
    void Key(const SetKey& key);

    std::vector<std::string> log;

private:
    // The word and the time are fixed when the object is made, so names given during one run carry
    // the same time; only `attempt` sets one try apart from the next for the same file.
    std::string KeptBoth(const std::string& name, int attempt) const { return KeptBothName(name, word_, when_, attempt); }
    bool CopyExport(const std::string& clearPath, const std::string& exportPath, const std::string& keyPath);

    const PickedRestoreRequest& request_;
    const RunEvents& events_;
    RunResult& result_;
    std::string backupFolder_, target_, word_;
    LocalDateTime when_;
};

// Settles the folder to write into, checks room, makes the folder, then extracts. Each refusal
// before the extraction returns with a problem and no item, and RestorePicked goes on with the
// next plan.
void PickedRestorer::Folder(const FolderPlan& plan) {
    const SetFolder& saved = *plan.folder;
    std::string base;
    if (target_.empty()) {
        Destination destination = JudgeDestination(saved.source, backupFolder_);
        // Only a destination that is not absolute is refused. The other verdicts say whether a
        // folder may be emptied, and nothing is emptied here.
        if (destination.verdict == DestinationVerdict::NotAbsolute)
            return result_.Add(Kind::DestinationRefused, saved.source, LoadMsg(IDS_DESTINATION_NOT_ABSOLUTE));
        base = destination.folder;
    } else {
        base = TargetFolderFor(saved.source, target_);
    }
    // Asked before the folder is made, so a refusal leaves no new empty folder behind;
    // FreeBytesFor looks at the nearest level that exists. When it cannot tell, the extraction is
    // tried anyway. The check is repeated for each plan, so it sees the space that earlier plans
    // have used.
    std::uint64_t freeBytes = 0;
    if (FreeBytesFor(base, freeBytes) && plan.bytes > freeBytes)
        return result_.Add(Kind::DestinationRefused, base,
                           FormatMsg(LoadMsg(IDS_DESTINATION_NO_ROOM), {std::to_string(plan.bytes), std::to_string(freeBytes)}));
    if (!DirectoryExists(base) && !ForceDirectories(base)) return result_.Add(Kind::FolderNotMade, base, plan.archive->path);

    events_.Status(LoadMsg(IDS_PICK_STATUS_FOLDER) + base);
    zip::ExtractChoice choice;
    const std::unordered_set<std::string>& entries = plan.entries;
    // The names in the plan come from the same directory reading that is passed to the extraction,
    // so an exact match is enough. The set is captured by reference and stays alive through the
    // call below.
    choice.picked = [&entries](std::string_view name) { return entries.count(std::string(name)) > 0; };
    choice.whenExists = request_.whenExists;
    choice.password = request_.password;
    choice.besideName = [this](const std::string& name, int attempt) { return KeptBoth(name, attempt); };
    zip::Callbacks engine;
    engine.progress = [this](int percent) { events_.Step(percent, 100); };
    engine.cancelRequested = [this] { return events_.Cancelled(); };
    engine.holdRequested = [this] { return events_.Held(); };
    // The archive that holds the plan's files: the folder's own, or one of its chain's.
    const std::string& archivePath = plan.archive->path;
    zip::ExtractResult extracted = zip::ExtractPicked(archivePath, plan.archive->directory, base, choice, engine);
    // A cancelled extraction also may not be `ok`, but that says nothing about the archive. The
    // method carries on in both cases, so files written before the stop still reach the log and
    // the items.
    if (!extracted.ok && !extracted.cancelled) result_.Add(Kind::ArchiveUnsound, archivePath, LoadMsg(IDS_ARCHIVE_UNREADABLE));

    log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_FOLDER), {saved.source, base, std::to_string(extracted.extracted)}));
    for (const std::string& name : extracted.replaced)
        log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_REPLACED), {SavedPathOf(base, name)}));
    for (const auto& [name, beside] : extracted.keptBoth)
        log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_KEPT_BOTH), {SavedPathOf(base, name), beside}));
    for (const std::string& name : extracted.skipped) {
        log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_LEFT), {SavedPathOf(base, name)}));
        if (events_.fileSkipped) events_.fileSkipped(name);
        // Replace was asked and the file could not be replaced: that is a problem, a skip asked is not.
        if (request_.whenExists == WhenFileExists::Replace) result_.Add(Kind::FileSkipped, SavedPathOf(base, name));
    }
    // These are named by their saved path, whereas the replaced, kept and skipped files above are
    // named by their place under `base`.
    for (const zip::ExtractIssue& issue : extracted.failed)
        result_.Add(Kind::EntryDamaged, SavedPathOf(saved.source, issue.name), EntryFaultText(issue.problem));

    ItemReport item;
    item.kind = ItemReport::Kind::Folder;
    item.source = saved.source;
    item.file = base;
    // A folder from which no file was written still gets its item, marked as not saved.
    item.saved = extracted.extracted > 0;
    item.files = extracted.extracted;
    result_.items.push_back(std::move(item));
}

// The export in clear (`clearPath`: the export itself, or the clear copy of an encrypted one)
// copied into the target under the key's last name, with the answer for a file there.
bool PickedRestorer::CopyExport(const std::string& clearPath, const std::string& exportPath, const std::string& keyPath) {
    // Only the last level names the copy: a key ending in \Software\Foo becomes Foo.reg. Two
    // picked keys with the same last level therefore meet at one name, and the second is treated
    // like any file that stands there.
    const std::string name = LastLevelOf(keyPath) + ".reg";
    std::string copy = WithTrailingSeparator(target_) + name;
    if (!ForceDirectories(target_)) {
        result_.Add(Kind::FolderNotMade, target_, exportPath);
        return false;
    }
    if (FileExists(copy)) {
        if (request_.whenExists == WhenFileExists::Skip) {
            log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_LEFT), {copy}));
            return false;
        }
        if (request_.whenExists == WhenFileExists::KeepBoth) {
            const std::string existing = copy;
            // Tries names with attempt 1, 2 and so on until one is free, at most 1000 times. If
            // the last is taken too, the copy below fails rather than overwrite it.
            for (int attempt = 1; attempt <= 1000 && FileExists(copy); ++attempt)
                copy = WithTrailingSeparator(target_) + KeptBoth(name, attempt);
            log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_KEPT_BOTH), {existing, ExtractFileName(copy)}));
        } else {
            log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_REPLACED), {copy}));
        }
    }
    // Without Replace, CopyFileW is told to fail if the file exists, so one that appears after the
    // FileExists test is not overwritten either.
    const bool replace = request_.whenExists == WhenFileExists::Replace;
    if (!CopyFileW(LongPathForm(clearPath).c_str(), LongPathForm(copy).c_str(), replace ? FALSE : TRUE)) {
        result_.Add(Kind::EntryDamaged, copy, LoadMsg(IDS_PICK_ENTRY_NOT_WRITTEN));
        return false;
    }
    log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_KEY_COPIED), {keyPath, copy}));
    ItemReport item;
    item.kind = ItemReport::Kind::Key;
    item.source = keyPath;
    item.file = copy;
    item.saved = true;
    result_.items.push_back(std::move(item));
    return true;
}

// The export is opened and checked before the ways part, so an unsound one is neither copied nor
// imported. With a target the registry is not touched; without one the key is imported.
void PickedRestorer::Key(const SetKey& key) {
    std::string below = key.keyPath;
    if (key.keyPath.empty() || !RootKeyOf(below)) return;
    // One kept encrypted is copied or imported from a copy in clear that only the user can read.
    const OpenedExport opened(key.exportPath, key.keyPath, request_.password);
    // Returns before clearPath() is used; the detail is the foreign key, if one was found.
    if (!opened.sound()) return result_.Add(Kind::ExportUnsound, key.exportPath, opened.foreignKey());
    events_.Status(LoadMsg(IDS_PICK_STATUS_KEY) + key.keyPath);
    if (!target_.empty()) {
        CopyExport(opened.clearPath(), key.exportPath, key.keyPath);
        return;
    }
    // A key cannot stand twice: kept both or not replaced, one that exists is left as it is.
    if (request_.whenExists != WhenFileExists::Replace && CheckKeyExists(key.keyPath, false)) {
        log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_KEY_LEFT), {key.keyPath}));
        return;
    }
    // The last point at which a cancel can stop this key: once the import has begun, it is waited
    // for.
    if (events_.Cancelled()) return;
    int code = ImportKeyFile(opened.clearPath());
    // kRunFailed is itself not 0, so it must be tested first; otherwise a tool that never ran
    // would be reported as an import that failed with code 9999.
    if (code == kRunFailed) return result_.Add(Kind::ToolNotStarted, key.keyPath);
    if (code != 0) return result_.Add(Kind::KeyImportFailed, key.keyPath, std::to_string(code));
    log.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_KEY_IMPORTED), {key.keyPath}));
    // `file` stays empty for an imported key, which tells it from a copied one.
    ItemReport item;
    item.kind = ItemReport::Kind::Key;
    item.source = key.keyPath;
    item.saved = true;
    result_.items.push_back(std::move(item));
}

// Picks "a" and "b" give "a; b"; no picks give an empty text.
std::string Joined(const std::vector<std::string>& picks) {
    std::string text;
    for (const std::string& pick : picks) text += (text.empty() ? "" : "; ") + pick;
    return text;
}

// Reads the duration, the outcome and the problems from `result`, so it must be called after these
// are final.
std::vector<std::string> LogSection(const PickedRestoreRequest& request, const std::string& target,
                                    const RunResult& result, const std::vector<std::string>& notes,
                                    const std::string& when) {
    std::vector<std::string> lines;
    // An empty line sets this section apart from what the log already holds.
    lines.emplace_back();
    lines.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_TITLE), {when}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_VERSION), {request.programVersion}));
    lines.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_PICKS),
                              {request.picks.empty() ? LoadMsg(IDS_PICK_LOG_EVERYTHING) : Joined(request.picks)}));
    lines.push_back(target.empty() ? LoadMsg(IDS_PICK_LOG_TO_ORIGIN) : FormatMsg(LoadMsg(IDS_PICK_LOG_TO_FOLDER), {target}));
    lines.push_back(FormatMsg(LoadMsg(IDS_PICK_LOG_ANSWER), {AnswerText(request.whenExists)}));
    lines.insert(lines.end(), notes.begin(), notes.end());
    for (const Problem& problem : result.problems)
        lines.push_back(FormatMsg(LoadMsg(IDS_LOG_RESTORE_ITEM), {problem.item, ProblemText(problem)}));
    // Adding 0.5 before the cut to a whole number rounds to the nearest millisecond: 1.2346 s
    // gives 1235.1, hence 1235 ms.
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_RESTORE_DURATION),
                              {ElapsedTimeText(std::chrono::milliseconds(static_cast<long long>(result.seconds * 1000 + 0.5)))}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_EXIT_CODE), {std::to_string(int(result.outcome))}));
    return lines;
}

}  // namespace

// Gives callers the same wording that the log section uses.
std::string PickedRestoreAnswerText(zip::WhenFileExists answer) { return AnswerText(answer); }

RunResult RestorePicked(const PickedRestoreRequest& request, const RunEvents& events) {
    // The duration is measured on the steady clock, which changes to the system time do not
    // disturb; the local time is taken only as text for the log.
    const auto started = std::chrono::steady_clock::now();
    const std::string startText = LocalDateTimeText();
    RunResult result;
    std::string target;
    std::vector<std::string> notes;
    // For ends before anything is restored: sets Failed and returns a copy of the result, with no
    // duration set and nothing appended to the set's log.
    auto fail = [&](Kind kind, const std::string& item, const std::string& detail) {
        result.Add(kind, item, detail);
        result.outcome = RunOutcome::Failed;
        return result;
    };
    // Cancel outranks warnings, though the problems found so far stay in the result. `target` and
    // `notes` are captured by reference and read at the time of the call, so both must be filled
    // in beforehand.
    auto finish = [&] {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (events.Cancelled()) result.outcome = RunOutcome::Cancelled;
        else if (!result.problems.empty()) result.outcome = RunOutcome::DoneWithWarnings;
        const std::string logPath = LogPathOf(request.indexPath);
        // A log that does not exist is not created. The path goes into the result only when the
        // log is there but could not be appended to.
        if (FileExists(logPath) && !AppendToLog(logPath, LogSection(request, target, result, notes, startText)))
            result.logPath = logPath;
        return result;
    };

    events.Status(LoadMsg(IDS_STATUS_LOADING_SET));
    // Held open, not to be deleted, for as long as the restore reads the set: the retention
    // rules of another run leave a held set alone.
    const Set set = OpenSet(request.indexPath, true);
    // Asked before Sound(), so a missing index is reported under its own kind.
    if (set.verdict == SetIndex::Verdict::Missing) return fail(Kind::IndexMissing, request.indexPath, {});
    // Nothing is read for an index that names no set, or files outside its folder.
    if (!set.Sound()) return fail(Kind::IndexUnsound, request.indexPath, set.fault);
    if (!request.target.empty()) {
        target = AbsoluteFolderOf(request.target);
        // Must stop here: an empty target means original places to the restorer, so passing on one
        // that could not be made absolute would write over the user's own folders.
        if (target.empty()) return fail(Kind::DestinationRefused, request.target, LoadMsg(IDS_PICK_TARGET_NOT_ABSOLUTE));
        if (LiesWithin(target, set.summary.folder))
            return fail(Kind::DestinationRefused, request.target, LoadMsg(IDS_PICK_TARGET_IN_BACKUPS));
    }

    PickedRestorer restorer(request, events, result, set.summary.folder, target);
    // Which archives hold picked files: only the directories of those a pick may reach are read,
    // once, and the same reading serves the extraction.
    const SetContents contents = ReadContents(
        set,
        [&](const std::string& source) {
            if (request.picks.empty()) return true;
            for (const std::string& pick : request.picks)
                if (PickMayReach(pick, source)) return true;
            return false;
        },
        [&](const std::string& savedPath) { return restorer.Picked(savedPath); }, request.password);
    // An unreadable archive does not end the run; what the others hold is still restored, and the
    // outcome becomes at least a warning.
    for (const ArchiveReading& archive : contents.archives)
        if (!archive.read) result.Add(Kind::ArchiveUnsound, archive.path, archive.fault);
    // One plan per folder and archive: a set of only what changed reads a folder from several.
    std::vector<FolderPlan> plans;
    // Maps a pair of folder and archive to a position in `plans`; positions stay valid when the
    // vector grows, pointers would not. emplace offers the present size, which is where a new plan
    // will land, and leaves a known pair alone. Files with the pairs (0,0), (0,1), (0,0) get plans
    // 0, 1 and 0.
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> planOf;
    for (const SavedFile& file : contents.files) {
        auto [found, made] = planOf.emplace(std::make_pair(file.folder, file.archive), plans.size());
        const std::size_t at = found->second;
        if (made) {
            plans.push_back({&set.folders[file.folder], &contents.archives[file.archive], {}, 0});
        }
        plans[at].entries.insert(contents.archives[file.archive].directory.entries[file.entry].name);
        plans[at].bytes += file.size;
    }
    if (events.Cancelled()) return finish();
    std::vector<const SetKey*> keys;
    for (const SetKey& key : set.keys)
        if (!key.keyPath.empty() && restorer.Picked(key.keyPath)) keys.push_back(&key);
    // Claimed only when no problem is on record: the picks may lie in an archive that could not be
    // read, and then the run ends with warnings instead.
    if (plans.empty() && keys.empty() && result.problems.empty())
        return fail(Kind::NothingPicked, Joined(request.picks), LoadMsg(IDS_PICK_NOTHING_PICKED));

    // Counts plans, not folders: one folder read from two archives, plus three keys, makes 5
    // steps.
    const int total = int(plans.size() + keys.size());
    events.Total(0, total);
    int done = 0;
    for (const FolderPlan& plan : plans) {
        // A cancel during an extraction ends that call early; this test then keeps the next plan
        // from starting, and the one in the key loop keeps the keys from being touched.
        if (events.Cancelled()) break;
        restorer.Folder(plan);
        events.Total(++done, 0);
    }
    if (!keys.empty()) events.Step(0, 1);
    for (const SetKey* key : keys) {
        if (events.Cancelled()) break;
        restorer.Key(*key);
        events.Step(1, 0);
        events.Total(++done, 0);
    }
    // Has to come before finish(), which writes `notes` into the log section.
    notes = std::move(restorer.log);
    return finish();
}

}  // namespace bv
