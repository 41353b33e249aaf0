#include "engine/create_backup.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "base/backup_names.h"
#include "base/case_folding.h"
#include "base/file_io.h"
#include "base/file_list.h"
#include "base/path_text.h"
#include "base/exclude_patterns.h"
#include "base/ini_document.h"
#include "base/local_date_time.h"
#include "engine/backup_log.h"
#include "engine/backup_privilege.h"
#include "engine/chain_msg.h"
#include "engine/engine_msg.h"
#include "engine/exclusion_text.h"
#include "engine/crypt_msg.h"
#include "engine/path_checks.h"
#include "engine/private_file.h"
#include "engine/registry_keys.h"
#include "engine/registry_tool.h"
#include "engine/run_and_wait.h"
#include "engine/run_leftovers.h"
#include "engine/unexpected_error.h"
#include "engine/sealed_export.h"
#include "engine/set_chain.h"
#include "engine/set_checks.h"
#include "engine/set_model.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"
#include "zip/tree_walk.h"
#include "zip/zip_engine.h"

namespace bv {

namespace {

using Clock = std::chrono::steady_clock;
using K = Problem::Kind;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct FolderSize {
    long long files = 0;
    std::uint64_t bytes = 0;
};

bool CountsAsFile(const zip::WalkItem& item) {
    // A link to a file is a file of the folder; a link to a folder is not entered.
    return item.kind == zip::WalkKind::File || (item.kind == zip::WalkKind::Link && !item.linkToFolder);
}

// What each pattern left out of the folder being listed, in pattern order.
struct ExclusionTally {
    std::vector<ExclusionCount> counts;

    explicit ExclusionTally(const std::vector<ExcludePattern>& patterns) {
        for (const ExcludePattern& pattern : patterns) counts.push_back({pattern.text});
    }
    // The patterns that left something out.
    std::vector<ExclusionCount> Used() const {
        std::vector<ExclusionCount> used;
        for (const ExclusionCount& count : counts)
            if (count.files || count.folders) used.push_back(count);
        return used;
    }
};

// Walks the folder once: counts its files and keeps the listing the archive is made from. A
// folder over the file limit is never archived, so its listing is not kept past the limit.
// What the patterns leave out is counted apart and kept out of the listing: an excluded file
// is never opened, an excluded folder never entered.
FolderSize ListFolder(const std::string& folder, const std::vector<ExcludePattern>& patterns, long long fileLimit,
                      zip::FolderListing& listing, ExclusionTally& tally) {
    listing = {};
    listing.folder = folder;
    tally = ExclusionTally(patterns);
    const FolderExclusions exclusions(patterns, folder);
    FolderSize size;
    auto enter = [&](const zip::WalkItem& sub) {
        std::optional<std::size_t> match = exclusions.Match(sub.relative, true);
        if (!match) return true;
        ++tally.counts[*match].folders;
        return false;
    };
    listing.listed = zip::ForEachFile(
        folder,
        [&](const zip::WalkItem& item) {
            if (CountsAsFile(item)) {
                if (std::optional<std::size_t> match = exclusions.Match(item.relative, false)) {
                    ++tally.counts[*match].files;
                    tally.counts[*match].bytes += item.size;
                    return true;
                }
                ++size.files;
                size.bytes += item.size;
            }
            if (size.files <= fileLimit) listing.items.push_back(item);
            return true;
        },
        exclusions.empty() ? zip::FolderFilter() : zip::FolderFilter(enter));
    return size;
}

std::uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Pushes a finished file to the disk before the index can name it.
bool FlushToDisk(const std::string& path) {
    UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && FlushFileBuffers(file.get());
}

bool IsDiskFullCode(DWORD code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }

// The archive engine says why it stopped in the system's words: compare with those of a full disk.
bool SaysDiskFull(const std::string& why) {
    for (DWORD code : {DWORD(ERROR_DISK_FULL), DWORD(ERROR_HANDLE_DISK_FULL)}) {
        std::string text = ErrorText(code);
        if (!text.empty() && why.find(text) != std::string::npos) return true;
    }
    return false;
}

// Almost nothing left on the volume of `folder` (a failed export says no more than its code).
bool VolumeNearlyFull(const std::string& folder) {
    ULARGE_INTEGER free{};
    return GetDiskFreeSpaceExW(Widen(folder).c_str(), &free, nullptr, nullptr) && free.QuadPart < 64 * 1024;
}

bool IsWarning(K kind) {
    switch (kind) {
    case K::FolderMissing: case K::FolderEmpty: case K::FileLeftOut: case K::ArchiveFailed: case K::KeyMissing:
    case K::ExportFailed: case K::FolderSkipped: case K::PrivilegeFailed: case K::ToolNotStarted:
        return true;
    default:
        return false;
    }
}

// The files one run writes under temporary names, given their final names at the end. Each is
// written into the run's journal before it is begun.
class RunFiles {
public:
    explicit RunFiles(RunJournal& journal) : journal_(journal) {}
    void Add(std::string finalPath) {
        journal_.Note(PartPath(finalPath));
        paths_.push_back(std::move(finalPath));
    }
    void RemoveParts() const {
        for (const std::string& path : paths_) DeleteFileW(Widen(PartPath(path)).c_str());
    }
    void RemoveFinal() const {
        for (const std::string& path : paths_) DeleteFileW(Widen(path).c_str());
    }
    // Gives every file its name; false (with the system's code) at the first that fails.
    bool GiveNames(DWORD& error) const {
        for (const std::string& path : paths_) {
            if (!MoveFileExW(Widen(PartPath(path)).c_str(), Widen(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                error = GetLastError();
                return false;
            }
        }
        return true;
    }

private:
    RunJournal& journal_;
    std::vector<std::string> paths_;
};

// What a new set is made on: nothing (a full set), or the newest set of the same name in the
// folder, its chain sound, its password this run's, and fewer than `fullEvery` sets in its chain.
struct SetBase {
    std::optional<FileList> list;  // the base's file list; nothing: a full set
    Chain chain;                   // held open while the run reads from it
    std::string kind;              // the log's words for the set made
};

SetBase ChooseBase(const std::string& folder, const BackupRequest& request) {
    SetBase base;
    if (!request.incremental) {
        base.kind = LoadMsg(IDS_SET_MADE_FULL_ASKED);
        return base;
    }
    std::vector<SetSummary> sets;
    ListSets(folder, sets);
    const SetSummary* newest = nullptr;
    for (const SetSummary& set : sets)
        if (CaseFolded(set.name) == CaseFolded(request.name) && (!newest || set.number > newest->number)) newest = &set;
    if (!newest || newest->kind == SetIndex::Kind::Whole) {
        base.kind = LoadMsg(IDS_SET_MADE_FULL_NO_BASE);
        return base;
    }
    base.chain = OpenChain(newest->indexPath, true);
    if (!base.chain.sound) {
        base.kind = FormatMsg(LoadMsg(IDS_SET_MADE_FULL_CHAIN), {base.chain.fault});
        return base;
    }
    if (int(base.chain.sets.size()) >= std::clamp(request.fullEvery, 1, 99)) {
        base.kind = FormatMsg(LoadMsg(IDS_SET_MADE_FULL_DUE), {std::to_string(request.fullEvery)});
        return base;
    }
    // A set whose password differs from its base's starts a new chain.
    const zip::PasswordCheck check = zip::CheckPassword(FileListPathOf(newest->indexPath), request.password);
    if (check == zip::PasswordCheck::Wrong || check == zip::PasswordCheck::Needed ||
        (check == zip::PasswordCheck::NotEncrypted) != request.password.empty()) {
        base.kind = LoadMsg(IDS_SET_MADE_FULL_PASSWORD);
        return base;
    }
    std::string fault;
    std::optional<FileList> list = ReadSetFileList(newest->indexPath, request.password, fault);
    // Checked cheaply: the list is whole and every archive it reads from is there.
    if (list) {
        std::set<std::string> holders;
        for (const FolderList& saved : list->folders)
            for (const ListedFile& file : saved.files) holders.insert(file.holder);
        for (const std::string& holder : holders) {
            const std::string archive = HolderArchivePath(base.chain, holder);
            if (archive.empty()) fault = FormatMsg(LoadMsg(IDS_CHAIN_HOLDER_UNKNOWN), {holder});
            else if (!FileExists(archive)) fault = archive + " : " + LoadMsg(IDS_ARCHIVE_MISSING);
            if (!fault.empty()) break;
        }
    }
    if (!list || !fault.empty()) {
        base.kind = FormatMsg(LoadMsg(IDS_SET_MADE_FULL_CHAIN), {fault});
        return base;
    }
    base.list = std::move(list);
    base.kind = FormatMsg(LoadMsg(IDS_SET_MADE_INCREMENTAL), {newest->stem});
    return base;
}

// The base's list of a saved folder, by the folder's text compared as Windows compares names.
const FolderList* BaseFolderList(const SetBase& base, const std::string& source) {
    if (!base.list) return nullptr;
    for (const FolderList& folder : base.list->folders)
        if (CaseFolded(WithTrailingSeparator(folder.source)) == CaseFolded(source)) return &folder;
    return nullptr;
}

}  // namespace

std::string LocalDateTimeText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128, nullptr);
    std::string text = Narrow(date);
    if (now.wHour || now.wMinute || now.wSecond) {
        GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &now, nullptr, time, 128);
        text += " " + Narrow(time);
    }
    return text;
}

namespace {

// Where the log of a run goes once the run has claimed its stem, and when the run began.
struct BackupTrail {
    std::string logPath;
    std::string startText;
};

void MakeBackup(const BackupRequest& request, const RunEvents& events, RunResult& result, BackupTrail& trail) {
    const size_t folderCount = request.folders.size(), keyCount = request.keys.size();
    if (folderCount == 0 && keyCount == 0) {
        result.Add(K::NothingToSave, request.destination);
        result.outcome = RunOutcome::Failed;
        return;
    }
    const ParsedPatterns patterns = ParseExcludePatterns(request.exclusions);
    if (!patterns.ok()) {
        // Nothing is saved until the pattern is mended.
        result.Add(K::PatternRefused, patterns.refused, RefusedPatternText(patterns.refused, patterns.fault));
        result.outcome = RunOutcome::Failed;
        return;
    }
    const auto start = Clock::now();
    const std::string startText = LocalDateTimeText();
    events.Total(0, int(folderCount + keyCount));

    events.Status(LoadMsg(IDS_STATUS_MAKING_DESTINATION));
    const std::string folder = BackupFolder(request.destination);
    if (!ForceDirectories(folder)) {
        DWORD error = GetLastError();
        result.Add(K::DestinationFailed, folder, ErrorText(error));
        result.outcome = RunOutcome::Failed;
        result.seconds = SecondsSince(start);
        return;
    }
    RemoveRunLeftovers(folder);

    // The stem is this run's alone: a run of the same name in the same second takes the next number.
    DWORD claimError = 0;
    RunJournal journal = RunJournal::Claim(folder, request.name, BackupSetNumber(CurrentLocalDateTime()), claimError);
    if (!journal.held()) {
        result.Add(K::DestinationFailed, folder, ErrorText(claimError));
        result.outcome = RunOutcome::Failed;
        result.seconds = SecondsSince(start);
        return;
    }
    const std::string stem = journal.stem();
    trail = {LogPathOf(IndexFilePath(folder, stem)), startText};
    IniDocument index = IniDocument::Open(IndexFilePath(folder, stem));
    RunFiles files(journal);
    events.Status(LoadMsg(IDS_STATUS_LOADING_SET));
    const SetBase base = ChooseBase(folder, request);
    const bool incremental = base.list.has_value();
    result.setKind = base.kind;
    const std::string_view dirsSection = incremental ? kIndexSectionIncrementalDirs : kIndexSectionDirs;
    const std::string_view keysSection = incremental ? kIndexSectionIncrementalKeys : kIndexSectionKeys;
    FileList fileList;
    bool aborted = false, diskFull = false, unsound = false;
    auto stopped = [&] { return aborted || diskFull || unsound || events.Cancelled(); };
    // Reads back a file just written; false (with the problem added) when it is not sound.
    auto readBack = [&](const std::string& finalPath, const std::function<FileCheck()>& check) {
        if (request.afterWrite) request.afterWrite(PartPath(finalPath));
        if (!request.verify) return true;
        const auto verifyStart = Clock::now();
        FileCheck checked = check();
        result.verifySeconds += SecondsSince(verifyStart);
        if (checked.sound || checked.cancelled) return true;
        result.Add(K::FileUnsound, finalPath, checked.why);
        unsound = true;
        return false;
    };

    zip::Callbacks zipCallbacks;
    zipCallbacks.progress = [&](int percent) { events.Step(percent, 100); };
    zipCallbacks.cancelRequested = [&] { return stopped(); };
    zipCallbacks.holdRequested = [&] { return events.Held(); };

    for (size_t i = 0; i < folderCount && !stopped(); ++i) {
        const std::string line = WithTrailingSeparator(request.folders[i]);
        ItemReport item;
        item.kind = ItemReport::Kind::Folder;
        item.index = i;
        item.source = line;
        const auto itemStart = Clock::now();
        if (!DirectoryExists(line)) {
            result.Add(K::FolderMissing, line);
        } else {
            events.Status(LoadMsg(IDS_STATUS_CHECKING_FOLDER) + line);
            // The tree is walked once: counted here, then archived from the same listing.
            zip::FolderListing listing;
            ExclusionTally tally(patterns.patterns);
            FolderSize size = ListFolder(line, patterns.patterns, request.fileLimit, listing, tally);
            bool skip = false;
            while (size.files > request.fileLimit && !skip && !aborted) {
                FileLimitAnswer answer = events.fileLimit ? events.fileLimit(line, size.files) : FileLimitAnswer::Ignore;
                if (answer == FileLimitAnswer::Ignore) skip = true;
                else if (answer == FileLimitAnswer::Abort) aborted = true;
                else size = ListFolder(line, patterns.patterns, request.fileLimit, listing, tally);
            }
            item.excluded = tally.Used();
            if (aborted) {
                result.items.push_back(item);
                break;
            }
            if (skip) {
                result.Add(K::FolderSkipped, line, std::to_string(request.fileLimit));
            } else {
                events.Status(LoadMsg(IDS_STATUS_SAVING_FOLDER) + line);
                events.Step(0, 100);
                const std::string archive = FolderArchivePath(folder, stem, i);
                // Which files this set holds: all of them, or those new or changed since the base.
                const FolderList* before = BaseFolderList(base, line);
                if (incremental && !before) result.notes.push_back({line, K::Other, LoadMsg(IDS_SET_MADE_FOLDER_NEW)});
                std::vector<std::pair<std::string, FileState>> now;
                std::vector<std::size_t> itemOf;  // per file of `now`: its place in the listing
                for (std::size_t k = 0; k < listing.items.size(); ++k) {
                    const zip::WalkItem& walked = listing.items[k];
                    if (!CountsAsFile(walked)) continue;
                    now.push_back({walked.relative, {walked.size, walked.writeTime, walked.changeTime, walked.attributes}});
                    itemOf.push_back(k);
                }
                FolderPlan plan = PlanFolder(before, EntryIdentifier(stem, i), line, now);
                if (before) {
                    // Only the new and changed files are archived, and only their bytes are read.
                    std::vector<zip::WalkItem> changed;
                    size.bytes = 0;
                    for (std::size_t saved : plan.saved) {
                        changed.push_back(std::move(listing.items[itemOf[saved]]));
                        size.bytes += changed.back().size;
                    }
                    listing.items = std::move(changed);
                }
                const bool nothingChanged = before && listing.items.empty();
                // The entries' keys, kept from the writing for the check that reads the archive back.
                zip::aes::KeyMemo keys(request.password);
                zip::aes::KeyMemo* const kept = request.password.empty() ? nullptr : &keys;
                zip::AddResult added;
                if (nothingChanged) {
                    added.ok = true;
                } else {
                    files.Add(archive);
                    added = zip::AddFolder(listing, PartPath(archive), request.level, request.comment, zipCallbacks, 0,
                                           request.password, kept);
                }
                // The list takes each saved file's CRC; a file that could not be read is not in this set.
                std::map<std::string, std::uint32_t> crcs;
                for (const zip::AddResult::Entry& entry : added.entries) crcs.emplace(entry.name, entry.crc);
                std::vector<bool> lost(plan.list.files.size(), false);
                for (std::size_t saved : plan.saved) {
                    auto crc = crcs.find(plan.list.files[saved].path);
                    if (crc == crcs.end()) lost[saved] = true;
                    else plan.list.files[saved].crc = crc->second;
                }
                std::size_t l = 0;
                std::erase_if(plan.list.files, [&](const ListedFile&) { return lost[l++]; });
                for (std::string file : added.leftOut) {
                    std::replace(file.begin(), file.end(), '/', '\\');
                    result.Add(K::FileLeftOut, line + file);
                }
                if (stopped()) {
                    result.items.push_back(item);
                    break;
                }
                if (nothingChanged) {
                    index.Set(dirsSection, EntryIdentifier(stem, i), line);
                    fileList.folders.push_back(std::move(plan.list));
                    item.saved = true;
                    item.bytesBefore = size.bytes;
                } else if (!added.ok || added.filesAdded < 1) {
                    if (SaysDiskFull(added.error)) {
                        diskFull = true;
                        result.Add(K::DiskFull, archive, added.error);
                        result.items.push_back(item);
                        break;
                    }
                    result.Add(added.filesAdded < 1 && added.error == "no file to archive" ? K::FolderEmpty : K::ArchiveFailed,
                               line, added.error);
                } else if (!FlushToDisk(PartPath(archive)) && IsDiskFullCode(GetLastError())) {
                    diskFull = true;
                    result.Add(K::DiskFull, archive, ErrorText(GetLastError()));
                    result.items.push_back(item);
                    break;
                } else if (!readBack(archive, [&] {
                               events.Status(FormatMsg(LoadMsg(IDS_STATUS_VERIFY_ARCHIVE), {archive}));
                               return CheckArchiveFile(PartPath(archive), added.filesAdded, events, request.password, kept);
                           }) || stopped()) {
                    result.items.push_back(item);
                    break;
                } else {
                    index.Set(dirsSection, EntryIdentifier(stem, i), line);
                    fileList.folders.push_back(std::move(plan.list));
                    item.saved = true;
                    item.file = archive;
                    item.files = added.filesAdded;
                    item.bytesBefore = size.bytes;
                    item.bytesAfter = FileSize(PartPath(archive));
                }
            }
        }
        item.seconds = SecondsSince(itemStart);
        result.items.push_back(item);
        events.Total(int(i + 1), 0);
    }

    if (!stopped()) {
        std::string failure;
        if (!SetBackupPrivilege(GetCurrentProcess(), true, &failure)) result.Add(K::PrivilegeFailed, "", failure);
        if (keyCount > 0) events.Step(0, 1);
        for (size_t j = 0; j < keyCount && !stopped(); ++j) {
            const std::string& key = request.keys[j];
            ItemReport item;
            item.kind = ItemReport::Kind::Key;
            item.index = j;
            item.source = key;
            const auto itemStart = Clock::now();
            events.Status(LoadMsg(IDS_STATUS_SAVING_KEY) + key);
            std::string rest = key;
            if (RootKeyOf(rest) && CheckKeyExists(key, false)) {
                const std::string exportPath = KeyExportPath(folder, stem, j);
                files.Add(exportPath);
                std::string notStarted;
                int code = 0;
                if (request.password.empty()) {
                    code = ExportKey(key, PartPath(exportPath), &notStarted);
                } else {
                    // In clear only in a folder of the user's own, outside the destination, for
                    // as long as it takes to encrypt it.
                    const std::string entryName = EntryIdentifier(stem, j) + ".reg";
                    PrivateTempFile clear(entryName);
                    std::string why = clear.why();
                    if (clear.ok()) {
                        code = ExportKey(key, clear.path(), &notStarted);
                        if (code == 0 && !SealExport(clear.path(), entryName, PartPath(exportPath), request.password, why))
                            code = kRunFailed;
                    }
                    if (!clear.ok() || (code == kRunFailed && notStarted.empty())) {
                        result.Add(K::ExportFailed, key, LoadMsg(IDS_CRYPT_EXPORT_NOT_SEALED) + ": " + why);
                        item.seconds = SecondsSince(itemStart);
                        result.items.push_back(item);
                        continue;
                    }
                }
                if (stopped()) break;
                if (code == 0 && FlushToDisk(PartPath(exportPath))) {
                    if (!readBack(exportPath, [&] { return CheckExportFile(PartPath(exportPath), key, request.password); })) break;
                    index.Set(keysSection, EntryIdentifier(stem, j), key);
                    item.saved = true;
                    item.file = exportPath;
                    item.bytesAfter = item.bytesBefore = FileSize(PartPath(exportPath));
                } else if (VolumeNearlyFull(folder)) {
                    diskFull = true;
                    result.Add(K::DiskFull, exportPath);
                    break;
                } else if (!notStarted.empty()) {
                    result.Add(K::ToolNotStarted, key, notStarted);
                } else {
                    result.Add(K::ExportFailed, key, std::to_string(code));
                }
            } else {
                result.Add(K::KeyMissing, key);
            }
            item.seconds = SecondsSince(itemStart);
            result.items.push_back(item);
            events.Step(1, 1);
            events.Total(int(folderCount + j + 1), 0);
        }
        if (!SetBackupPrivilege(GetCurrentProcess(), false, &failure)) result.Add(K::PrivilegeFailed, "", failure);
    }

    const bool anything = std::any_of(result.items.begin(), result.items.end(), [](const ItemReport& i) { return i.saved; });
    if (stopped() || !anything) {
        files.RemoveParts();
        index.Discard();
        journal.Finish();
        result.outcome = diskFull ? RunOutcome::Failed : (aborted || events.Cancelled()) ? RunOutcome::Cancelled : RunOutcome::Failed;
        result.seconds = SecondsSince(start);
        return;
    }

    events.Status(LoadMsg(IDS_STATUS_FINISHING_BACKUP));
    const bool warnings = std::any_of(result.problems.begin(), result.problems.end(), [](const Problem& p) { return IsWarning(p.kind); });
    result.outcome = warnings ? RunOutcome::DoneWithWarnings : RunOutcome::Done;
    result.seconds = SecondsSince(start);

    const std::string indexPath = IndexFilePath(folder, stem);
    const std::string logPath = LogPathOf(indexPath);
    // The list of every file present, which the next set of only what changed is made on.
    const std::string listPath = FileListPathOf(indexPath);
    files.Add(listPath);
    std::string listWhy;
    if (!WriteSetFileList(fileList, stem + ".txt", PartPath(listPath), request.password, listWhy) ||
        !FlushToDisk(PartPath(listPath))) {
        result.Add(K::IndexFailed, listPath, LoadMsg(IDS_CHAIN_LIST_NOT_WRITTEN) + (listWhy.empty() ? "" : ": " + listWhy));
        files.RemoveParts();
        index.Discard();
        journal.Finish();
        result.outcome = RunOutcome::Failed;
        return;
    }
    files.Add(logPath);
    DWORD error = 0;
    std::error_code logError = WriteLog(PartPath(logPath), BackupLogLines(request, result, startText));
    if (logError) error = DWORD(logError.value());
    if (!logError && files.GiveNames(error)) {
        if (incremental) {
            index.Set(kIndexSectionIncremental, kIndexKeyName, request.name);
            index.Set(kIndexSectionIncremental, kIndexKeyDate, LocalDateTimeText());
            index.Set(kIndexSectionIncremental, kIndexKeyBase, base.chain.sets.front().summary.stem);
        } else {
            index.Set(kIndexSectionGeneral, kIndexKeyName, request.name);
            index.Set(kIndexSectionGeneral, kIndexKeyDate, LocalDateTimeText());
            index.Set(kIndexSectionGeneral, kIndexKeyFileList, "1");
        }
        if (std::error_code indexError = index.Commit()) {
            error = DWORD(indexError.value());
        } else {
            result.indexPath = indexPath;
            result.logPath = logPath;
            index.Discard();
            journal.Finish();
            return;
        }
    }
    // Nothing usable: no index. A full disk takes back everything the run wrote.
    if (IsDiskFullCode(error)) {
        result.Add(K::DiskFull, indexPath, ErrorText(error));
        files.RemoveParts();
        files.RemoveFinal();
    } else {
        result.Add(K::IndexFailed, indexPath, ErrorText(error));
        files.RemoveParts();
        DeleteFileW(Widen(logPath).c_str());
    }
    index.Discard();
    journal.Finish();
    result.outcome = RunOutcome::Failed;
    return;
}

}  // namespace

RunResult CreateBackup(const BackupRequest& request, const RunEvents& events) {
    RunResult result;
    BackupTrail trail;
    std::string step;
    const auto start = Clock::now();
    try {
        MakeBackup(request, EventsKeepingStep(events, step), result, trail);
    } catch (...) {
        // The run's temporary files stay named in its journal: the next run into the folder
        // removes them. Its log says what happened; there is no index.
        FailUnexpectedly(result, step);
        result.indexPath.clear();
        result.seconds = SecondsSince(start);
        if (!trail.logPath.empty() && !WriteLog(trail.logPath, BackupLogLines(request, result, trail.startText)))
            result.logPath = trail.logPath;
    }
    return result;
}

}  // namespace bv
