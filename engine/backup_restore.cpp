#include "engine/backup_restore.h"

#include <windows.h>

#include <chrono>
#include <map>
#include <set>
#include <optional>

#include "base/ansi_codec.h"
#include "base/backup_names.h"
#include "base/file_io.h"
#include "base/ini_document.h"
#include "base/path_text.h"
#include "base/logged_file_counts.h"
#include "base/reg_export_check.h"
#include "base/set_index.h"
#include "engine/backup_log.h"
#include "engine/create_backup.h"
#include "engine/engine_msg.h"
#include "engine/folder_tree.h"
#include "engine/opened_export.h"
#include "engine/recycle_bin.h"
#include "engine/path_checks.h"
#include "engine/private_file.h"
#include "engine/registry_keys.h"
#include "engine/registry_tool.h"
#include "engine/restore_destination.h"
#include "engine/set_checks.h"
#include "engine/set_model.h"
#include "engine/run_and_wait.h"
#include "engine/sealed_export.h"
#include "win/long_path.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"
#include "zip/zip_engine.h"
#include "zip/zip_verify.h"

namespace bv {

namespace {

using Kind = Problem::Kind;

UINT WhyNotEmptied(DestinationVerdict verdict) {
    switch (verdict) {
    case DestinationVerdict::VolumeRoot: return IDS_DESTINATION_IS_ROOT;
    case DestinationVerdict::HoldsBackups: return IDS_DESTINATION_HOLDS_BACKUPS;
    default: return IDS_DESTINATION_UNDECIDED;
    }
}

class Restorer {
public:
    Restorer(const RestoreRequest& request, const RunEvents& events, RunResult& result)
        : options_(request.options), password_(request.password), events_(events), result_(result),
          backupFolder_(ExtractFileDir(request.indexPath)) {}

    // `loggedFiles`: how many files the set's log says went into the archive, when it says so.
    void Folder(const std::string& archivePath, const std::string& destinationText,
                std::optional<long long> loggedFiles);
    void Key(const std::string& exportPath, const std::string& keyPath);
    // A folder of a set of only what changed: its files come from the archives of its chain.
    void ChainFolder(const std::string& destinationText, const SetContents& contents, std::size_t folder);

private:
    // The destination as judged; nothing (said) when it is relative.
    std::optional<Destination> Judge(const std::string& destinationText);
    // Makes the destination, or empties it when `clean`; false (said) when it cannot be.
    bool MakeReady(const Destination& destination, bool clean, const std::string& archivePath);
    zip::Callbacks EngineCallbacks() const;
    void ReportSkipped(const zip::ExtractResult& extracted);
    bool Clean(const std::string& destination);

    const RestoreOptions& options_;
    const std::string& password_;
    const RunEvents& events_;
    RunResult& result_;
    std::string backupFolder_;
};

// Empties the folder by removing it and making it again. What could not be removed is
// reported and stays; the folder is then still there to unpack into.
bool Restorer::Clean(const std::string& destination) {
    const bool forGood = UseRecycleBin() && !HasRecycleBin(destination);
    TreeDeletion deletion = DeleteFolderTree(destination, events_);
    if (forGood && deletion.gone) result_.notes.push_back({destination, Kind::EmptiedForGood, {}});
    for (const std::string& path : deletion.notRemoved) result_.Add(Kind::NotRemoved, path);
    if (deletion.gone && !CreateDirectoryW(LongPathForm(destination).c_str(), nullptr)) return false;
    return DirectoryExists(destination);
}

std::optional<Destination> Restorer::Judge(const std::string& destinationText) {
    Destination destination = JudgeDestination(destinationText, backupFolder_);
    if (destination.verdict != DestinationVerdict::NotAbsolute) return destination;
    result_.Add(Kind::DestinationRefused, destinationText, LoadMsg(IDS_DESTINATION_NOT_ABSOLUTE));
    return std::nullopt;
}

bool Restorer::MakeReady(const Destination& destination, bool clean, const std::string& archivePath) {
    const std::string& folder = destination.folder;
    if (options_.cleanFolders && !clean)
        result_.Add(Kind::DestinationRefused, folder, LoadMsg(WhyNotEmptied(destination.verdict)));
    const bool there = DirectoryExists(folder);
    if (!there || clean) {
        if (there ? !Clean(folder) : !ForceDirectories(folder)) {
            result_.Add(Kind::FolderNotMade, folder, archivePath);
            return false;
        }
        events_.Status(LoadMsg(IDS_STATUS_MAKING_DESTINATION));
    }
    events_.Status(LoadMsg(IDS_STATUS_RESTORING_FOLDER) + folder);
    return true;
}

zip::Callbacks Restorer::EngineCallbacks() const {
    zip::Callbacks engine;
    engine.progress = [this](int percent) { events_.Step(percent, 100); };
    engine.cancelRequested = [this] { return events_.Cancelled(); };
    engine.holdRequested = [this] { return events_.Held(); };
    return engine;
}

void Restorer::ReportSkipped(const zip::ExtractResult& extracted) {
    for (const std::string& name : extracted.skipped) {
        if (events_.fileSkipped) events_.fileSkipped(name);
        if (options_.overwriteFiles) result_.Add(Kind::FileSkipped, name);
    }
}

void Restorer::Folder(const std::string& archivePath, const std::string& destinationText,
                      std::optional<long long> loggedFiles) {
    const std::optional<Destination> destination = Judge(destinationText);
    if (!destination) return;

    // Read the whole archive before anything of the destination is touched.
    events_.Status(LoadMsg(IDS_STATUS_CHECKING_ARCHIVE) + archivePath);
    FileCheck check = CheckArchiveFile(archivePath, loggedFiles, events_, password_);
    if (check.cancelled) return;
    if (!check.sound) {
        result_.Add(Kind::ArchiveUnsound, archivePath, check.why);
        return;
    }

    const std::string& folder = destination->folder;
    const bool clean = options_.cleanFolders && destination->verdict == DestinationVerdict::MayEmpty;
    // An archive that cannot fit is not begun: a full volume would leave the folder half
    // restored (and emptied first, with clean folders on). What an emptied folder held may
    // stay on the volume (in the recycle bin), so then every file counts; otherwise the files
    // that will be skipped do not.
    std::uint64_t needed = check.declaredSize, freeBytes = 0;
    if (!clean) zip::SizeToUnpack(archivePath, folder, options_.overwriteFiles, needed);
    if (FreeBytesFor(folder, freeBytes) && needed > freeBytes) {
        result_.Add(Kind::DestinationRefused, folder,
                    FormatMsg(LoadMsg(IDS_DESTINATION_NO_ROOM), {std::to_string(needed), std::to_string(freeBytes)}));
        return;
    }
    if (!MakeReady(*destination, clean, archivePath)) return;

    zip::ExtractResult extracted = zip::ExtractAll(archivePath, folder, options_.overwriteFiles, EngineCallbacks(), password_);
    ReportSkipped(extracted);
    // Entries refused, damaged or not writable are errors too, even when other files of the
    // archive came out well. An archive whose every file stood there already (and was to be
    // left) failed in nothing: that is said, not counted.
    if (events_.Cancelled()) return;
    if (extracted.ok && extracted.extracted < 1 && extracted.failed.empty() && !extracted.skipped.empty() &&
        !options_.overwriteFiles)
        result_.notes.push_back({archivePath, Kind::AllFilesExist, {}});
    else if (extracted.extracted < 1 || !extracted.failed.empty())
        result_.Add(Kind::ExtractErrors, archivePath);
}

void Restorer::ChainFolder(const std::string& destinationText, const SetContents& contents, std::size_t folder) {
    const std::optional<Destination> destination = Judge(destinationText);
    if (!destination) return;
    // The entries each archive of the chain gives this folder.
    std::map<std::size_t, std::set<std::string>> parts;
    for (const SavedFile& file : contents.files)
        if (file.folder == folder) parts[file.archive].insert(contents.archives[file.archive].directory.entries[file.entry].name);
    // Every archive read whole and found sound before the destination is touched; the files of
    // one that is not are lost with it, and named by it.
    std::vector<std::size_t> sound;
    for (const auto& [archive, names] : parts) {
        const std::string& path = contents.archives[archive].path;
        events_.Status(LoadMsg(IDS_STATUS_CHECKING_ARCHIVE) + path);
        FileCheck check = CheckArchiveFile(path, std::nullopt, events_, password_);
        if (check.cancelled) return;
        if (!check.sound) result_.Add(Kind::ArchiveUnsound, path, check.why);
        else sound.push_back(archive);
    }
    const bool clean = options_.cleanFolders && destination->verdict == DestinationVerdict::MayEmpty;
    if (!MakeReady(*destination, clean, contents.archives.empty() ? std::string() : contents.archives.front().path)) return;
    for (std::size_t archive : sound) {
        if (events_.Cancelled()) return;
        const std::set<std::string>& names = parts[archive];
        zip::ExtractChoice choice;
        choice.picked = [&names](std::string_view name) { return names.count(std::string(name)) > 0; };
        choice.whenExists = options_.overwriteFiles ? zip::WhenFileExists::Replace : zip::WhenFileExists::Skip;
        choice.password = password_;
        const ArchiveReading& reading = contents.archives[archive];
        zip::ExtractResult extracted =
            zip::ExtractPicked(reading.path, reading.directory, destination->folder, choice, EngineCallbacks());
        ReportSkipped(extracted);
        if (events_.Cancelled()) return;
        if (!extracted.ok || !extracted.failed.empty()) result_.Add(Kind::ExtractErrors, reading.path);
    }
}

void Restorer::Key(const std::string& exportPath, const std::string& keyPath) {
    if (keyPath.empty()) return;
    std::string below = keyPath;
    if (!RootKeyOf(below)) return;

    // The export decides what is written: it must be one and hold only this key, before the
    // key is deleted or anything imported. One kept encrypted is imported from a copy in clear
    // that only the user can read.
    const OpenedExport opened(exportPath, keyPath, password_);
    if (!opened.sound()) return result_.Add(Kind::ExportUnsound, exportPath, opened.foreignKey());

    if (options_.cleanKeys) {
        events_.Status(LoadMsg(IDS_STATUS_ERASING_KEY) + keyPath);
        if (DeleteKey(keyPath) == kRunFailed) return result_.Add(Kind::ToolNotStarted, keyPath);
    }
    if ((!options_.overwriteKeys && CheckKeyExists(keyPath, false)) || events_.Cancelled()) return;
    events_.Status(LoadMsg(IDS_STATUS_RESTORING_KEY) + keyPath);
    int code = ImportKeyFile(opened.clearPath());
    if (code == kRunFailed) result_.Add(Kind::ToolNotStarted, keyPath);
    else if (code != 0) result_.Add(Kind::KeyImportFailed, keyPath, std::to_string(code));
}

}  // namespace

RunResult RestoreSet(const RestoreRequest& request, const RunEvents& events) {
    const auto started = std::chrono::steady_clock::now();
    const std::string startText = LocalDateTimeText();
    RunResult result;
    auto finish = [&] {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (events.Cancelled()) result.outcome = RunOutcome::Cancelled;
        else if (result.outcome != RunOutcome::Failed && !result.problems.empty()) result.outcome = RunOutcome::DoneWithWarnings;
        // A set made before logs were written keeps having none.
        const std::string logPath = LogPathOf(request.indexPath);
        if (result.outcome != RunOutcome::Failed && FileExists(logPath) &&
            !AppendToLog(logPath, RestoreLogLines(request, result, startText)))
            result.logPath = logPath;
        return result;
    };
    if (!FileExists(request.indexPath)) {
        result.Add(Kind::IndexMissing, request.indexPath);
        result.outcome = RunOutcome::Failed;
        return finish();
    }
    // Held open, not to be deleted, for as long as the restore reads the set: the retention
    // rules of another run leave a held set alone.
    events.Status(LoadMsg(IDS_STATUS_LOADING_SET));
    const Set set = OpenSet(request.indexPath, true);
    if (!set.Sound()) {
        // Nothing is touched for an index that names no set, or files outside its folder.
        if (set.verdict == SetIndex::Verdict::Missing) result.Add(Kind::IndexMissing, request.indexPath);
        else result.Add(Kind::IndexUnsound, request.indexPath, set.fault);
        result.outcome = RunOutcome::Failed;
        return finish();
    }
    const int folderCount = int(set.folders.size()), keyCount = int(set.keys.size());

    Restorer restorer(request, events, result);
    if (set.summary.kind == SetIndex::Kind::Incremental) {
        // The state at this set: every file of its list, from the set of its chain that holds it.
        const SetContents contents = ReadContents(set, {}, {}, request.password);
        if (!contents.fault.empty()) {
            result.Add(Kind::IndexUnsound, request.indexPath, contents.fault);
            result.outcome = RunOutcome::Failed;
            return finish();
        }
        for (const ArchiveReading& reading : contents.archives)
            if (!reading.read) result.Add(Kind::ArchiveUnsound, reading.path, reading.fault);
        events.Total(0, folderCount + keyCount);
        for (int i = 0; i < folderCount && !events.Cancelled(); ++i) {
            restorer.ChainFolder(set.folders[size_t(i)].source, contents, size_t(i));
            events.Total(i + 1, 0);
        }
        for (int i = 0; i < keyCount && !events.Cancelled(); ++i) {
            restorer.Key(set.keys[size_t(i)].exportPath, set.keys[size_t(i)].keyPath);
            events.Total(folderCount + i + 1, 0);
        }
        return finish();
    }
    // The log, when the set has one, says how many files each archive must hold.
    std::string log = ReadWholeFile(LogPathOf(request.indexPath)).value_or(std::string());
    std::map<std::string, int> seen;  // lines per folder so far: a folder may be listed twice
    events.Total(0, folderCount + keyCount);
    for (int i = 0; i < folderCount && !events.Cancelled(); ++i) {
        const SetFolder& saved = set.folders[size_t(i)];
        restorer.Folder(saved.archivePath, saved.source,
                        LoggedFileCount(log, saved.identifier + ".zip", saved.source, seen[saved.source]++));
        events.Total(i + 1, 0);
    }
    if (keyCount > 0) {
        events.Step(0, 1);
        for (int i = 0; i < keyCount && !events.Cancelled(); ++i) {
            restorer.Key(set.keys[size_t(i)].exportPath, set.keys[size_t(i)].keyPath);
            events.Step(1, 0);
            events.Total(folderCount + i + 1, 0);
        }
    }
    return finish();
}

RestorePlan PlanRestore(const RestoreRequest& request) {
    RestorePlan plan;
    if (!FileExists(request.indexPath)) return plan;
    plan.indexFound = true;
    // What the restore will be asked to do; it refuses an unsound index itself, and says why.
    const SetIndex index = ReadSetIndex(request.indexPath);
    const std::string backupFolder = ExtractFileDir(request.indexPath);
    const std::vector<IniEntry>& dirs = index.dirs;
    const std::vector<IniEntry>& keys = index.keys;
    plan.folders = int(dirs.size());
    plan.keys = int(keys.size());
    if (request.options.cleanFolders)
        for (const IniEntry& entry : dirs) {
            Destination destination = JudgeDestination(entry.value, backupFolder);
            if (destination.verdict == DestinationVerdict::MayEmpty && DirectoryExists(destination.folder)) {
                plan.emptied.push_back(destination.folder);
                if (UseRecycleBin() && !HasRecycleBin(destination.folder)) plan.emptiedForGood.push_back(destination.folder);
            }
        }
    if (request.options.cleanKeys)
        for (const IniEntry& entry : keys) {
            std::string below = entry.value;
            if (!entry.value.empty() && RootKeyOf(below)) plan.emptied.push_back(entry.value);
        }
    return plan;
}

}  // namespace bv
