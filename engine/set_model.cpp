/*
 * Reads backup sets from disk in stages: the index file, then archive directories, then one list
 * of saved files. OpenSet fills in folders and keys when the index is sound; ReadContents takes
 * that Set and, by its kind, walks the set's own archives or goes through its file list and chain
 * in ReadChainContents. Both ways open archives through ReadArchive and record a failed one in the
 * result. A SavedFile points by position into Set::folders, SetContents::archives and an archive's
 * directory, so those vectors must keep their order while the list is in use.
 */
#include "engine/set_model.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/backup_names.h"
#include "base/case_folding.h"
#include "base/file_io.h"
#include "base/path_text.h"
#include "base/restore_pick.h"
#include "base/set_members.h"
#include "engine/chain_msg.h"
#include "engine/engine_msg.h"
#include "engine/set_chain.h"
#include "engine/path_checks.h"
#include "engine/set_checks.h"
#include "win/long_path.h"
#include "win/string_table.h"
#include "win/text.h"
#include "zip/file_system.h"

namespace bv {

namespace {

// The length test comes first because the comparison starts four characters before the end. A name
// that is just ".ini" passes, and case does not matter.
bool HasIniExtension(const std::wstring& name) {
    return name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, L".ini") == 0;
}

// The names of the files (not folders) of a folder.
std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    // The mask is glued straight to the folder, which must therefore end with its separator. A
    // folder that cannot be searched gives an empty list, the same as one without files.
    UniqueFind find(FindFirstFileW(Widen(folder + "*").c_str(), &entry));
    if (!find) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Narrow(entry.cFileName));
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

SetSummary SummaryFrom(const std::string& indexPath, const SetIndex& index) {
    SetSummary summary;
    summary.indexPath = indexPath;
    summary.folder = WithTrailingSeparator(ExtractFileDir(indexPath));
    summary.stem = StemOfIndexFile(ExtractFileName(indexPath));
    summary.number = SetNumberOfStem(summary.stem);
    summary.name = index.name;
    summary.date = index.date;
    // The line stays empty unless both parts are there, and ListSets relies on that to tell an
    // index file from some other ".ini".
    if (!summary.name.empty() && !summary.date.empty()) summary.line = summary.name + " " + summary.date;
    summary.kind = index.kind;
    summary.base = index.base;
    return summary;
}

}  // namespace

Set OpenSet(const std::string& indexPath, bool hold) {
    Set set;
    // The hold is taken before the index is read, so the file cannot be deleted between the two
    // steps. Leaving out FILE_SHARE_DELETE is what blocks a deletion; others may still read and
    // write.
    if (hold)
        set.hold = UniqueFile(CreateFileW(LongPathForm(indexPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const SetIndex index = ReadSetIndex(indexPath);
    set.verdict = index.verdict;
    set.fault = SetIndexFaultText(index);
    set.summary = SummaryFrom(indexPath, index);
    // Nothing is read through an index that names a file outside its folder.
    if (!set.Sound()) return set;
    // The key of an entry is its identifier and the value is the folder: "A-10=C:\Docs" in the
    // index of A-1 gives source "C:\Docs", identifier "A-10" and the archive "A-10.zip" beside the
    // index.
    for (const IniEntry& entry : index.dirs)
        set.folders.push_back({entry.value, entry.key, ArchivePathOfEntry(indexPath, entry.key)});
    for (const IniEntry& entry : index.keys)
        set.keys.push_back({entry.value, entry.key, ExportPathOfEntry(indexPath, entry.key)});
    return set;
}

SetSummary SummaryOf(const std::string& indexPath) { return SummaryFrom(indexPath, ReadSetIndex(indexPath)); }

ListOutcome ListSets(const std::string& folderText, std::vector<SetSummary>& sets) {
    // Cleared before the folder is checked, so a caller's earlier results do not survive a
    // FolderMissing.
    sets.clear();
    const std::string folder = WithTrailingSeparator(folderText);
    if (!DirectoryExists(folder)) return ListOutcome::FolderMissing;
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(Widen(folder + "*.ini").c_str(), &entry));
    // The folder is there but nothing matches the mask: a successful listing of no sets.
    if (!find) return ListOutcome::Listed;
    do {
        // The mask also matches longer extensions through short names (".inix"): only ".ini" counts.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !HasIniExtension(entry.cFileName)) continue;
        // The summary's line alone decides; the verdict is not looked at here, so being listed
        // does not mean that a set is sound.
        SetSummary summary = SummaryOf(folder + Narrow(entry.cFileName));
        if (!summary.line.empty()) sets.push_back(std::move(summary));
    } while (FindNextFileW(find.get(), &entry));
    return ListOutcome::Listed;
}

ArchiveReading ReadArchive(const std::string& archivePath) {
    ArchiveReading reading;
    reading.path = archivePath;
    std::string error;
    zip::File archive = zip::OpenForReading(archivePath, &error);
    reading.read = archive.isOpen() && zip::ReadCentralDirectory(archive, reading.directory, error);
    if (!reading.read) {
        // A directory read halfway is thrown away, so callers can loop over the entries of a
        // failed reading and simply find none. The zip layer's own error text is replaced by one
        // of two messages, chosen by whether the file exists.
        reading.directory = {};
        reading.fault = LoadMsg(FileExists(archivePath) ? IDS_ARCHIVE_UNREADABLE : IDS_ARCHIVE_MISSING);
    }
    return reading;
}

namespace {

// The files of a set of only what changed, from its file list through its chain.
SetContents ReadChainContents(const Set& set, const std::function<bool(const std::string& savedFolder)>& wanted,
                              const std::function<bool(const std::string& savedPath)>& accept, std::string_view password) {
    SetContents contents;
    contents.archiveOfFolder.assign(set.folders.size(), SetContents::kNone);
    // Turns the result into a failure: files and archives collected so far go, one unread archive
    // carries the fault, and the holds stay. It moves `contents` out, so its value must be
    // returned at once.
    auto fail = [&](const std::string& path, const std::string& fault) {
        contents.files.clear();
        contents.archives.clear();
        ArchiveReading reading;
        reading.path = path;
        reading.fault = fault;
        contents.archives.push_back(std::move(reading));
        contents.fault = fault;
        return std::move(contents);
    };
    Chain chain = OpenChain(set.summary.indexPath, true);
    // The holds move into the result before anything can fail, so the indexes stay held for as
    // long as the caller keeps the contents, even failed ones.
    for (Set& held : chain.sets) contents.holds.push_back(std::move(held.hold));
    if (!chain.sound) return fail(set.summary.indexPath, chain.fault);
    std::string fault;
    std::optional<FileList> list = ReadSetFileList(set.summary.indexPath, password, fault);
    if (!list) return fail(FileListPathOf(set.summary.indexPath), fault);
    std::map<std::string, std::size_t> holders;  // holder -> its archive: an index into archives
    std::map<std::string, std::size_t> opened;  // archive path folded -> index into archives
    // Runs in step with contents.archives: both grow together below, so one position serves for an
    // archive and for its name lookup.
    std::vector<std::unordered_map<std::string, std::size_t>> entryOf;  // per archive: entry name folded -> entry
    for (std::size_t f = 0; f < set.folders.size(); ++f) {
        const SetFolder& folder = set.folders[f];
        if (folder.source.empty() || (wanted && !wanted(folder.source))) continue;
        const FolderList* listed = nullptr;
        // Folders are matched by entry identifier, not by position or source path, and without
        // regard to case.
        for (const FolderList& candidate : list->folders)
            if (CaseFolded(candidate.identifier) == CaseFolded(folder.identifier)) listed = &candidate;
        if (!listed) continue;  // nothing of it was saved
        for (const ListedFile& saved : listed->files) {
            SavedFile file;
            file.savedPath = SavedPathOf(folder.source, saved.path);
            if (accept && !accept(file.savedPath)) continue;
            // Most files share a few holders: each is looked up, and its archive opened, once.
            auto at = holders.find(saved.holder);
            if (at == holders.end()) {
                const std::string archivePath = HolderArchivePath(chain, saved.holder);
                if (archivePath.empty())
                    return fail(FileListPathOf(set.summary.indexPath),
                                FormatMsg(LoadMsg(IDS_CHAIN_HOLDER_UNKNOWN), {saved.holder}));
                // The size is taken before the archive is appended, so it is the position the new
                // archive will get: 0 for the first, 1 for the second. When another holder name
                // already led to the same path, `made` is false and the earlier position is
                // reused.
                auto [open, made] = opened.emplace(CaseFolded(archivePath), contents.archives.size());
                if (made) {
                    contents.archives.push_back(ReadArchive(archivePath));
                    entryOf.emplace_back();
                    const zip::Directory& directory = contents.archives.back().directory;
                    // Should two entry names differ by case alone, emplace keeps the first.
                    for (std::size_t e = 0; e < directory.entries.size(); ++e)
                        entryOf.back().emplace(CaseFolded(directory.entries[e].name), e);
                }
                at = holders.emplace(saved.holder, open->second).first;
            }
            const std::string& archivePath = contents.archives[at->second].path;
            if (!contents.archives[at->second].read) continue;  // its files are lost with it: the archive is named
            auto entry = entryOf[at->second].find(CaseFolded(saved.path));
            if (entry == entryOf[at->second].end()) {
                // One missing entry condemns the whole archive. If its third file is the missing
                // one, later files are skipped by the `read` test above, and the two already
                // listed are removed after the loops.
                ArchiveReading& reading = contents.archives[at->second];
                reading.read = false;
                reading.fault = FormatMsg(LoadMsg(IDS_CHAIN_ENTRY_MISSING), {archivePath, saved.path});
                continue;
            }
            // The files of one folder may come from several archives of the chain; the first that
            // supplies an accepted file is recorded here.
            if (contents.archiveOfFolder[f] == SetContents::kNone) contents.archiveOfFolder[f] = at->second;
            file.folder = f;
            file.archive = at->second;
            file.entry = entry->second;
            // The size comes from the file list, the modified time from the archive's directory
            // entry.
            file.size = saved.state.size;
            file.modified = contents.archives[at->second].directory.entries[entry->second].modified;
            contents.files.push_back(std::move(file));
        }
    }
    // Files of an archive found unreadable or lacking an entry are dropped with it.
    contents.files.erase(std::remove_if(contents.files.begin(), contents.files.end(),
                                        [&](const SavedFile& file) { return !contents.archives[file.archive].read; }),
                         contents.files.end());
    return contents;
}

}  // namespace

SetContents ReadContents(const Set& set, const std::function<bool(const std::string& savedFolder)>& wanted,
                         const std::function<bool(const std::string& savedPath)>& accept, std::string_view password) {
    if (set.summary.kind == SetIndex::Kind::Incremental) return ReadChainContents(set, wanted, accept, password);
    SetContents contents;
    contents.archiveOfFolder.assign(set.folders.size(), SetContents::kNone);
    for (std::size_t f = 0; f < set.folders.size(); ++f) {
        const SetFolder& folder = set.folders[f];
        if (folder.source.empty() || (wanted && !wanted(folder.source))) continue;
        // Set before the push, while the size still equals the position the archive is about to
        // take. Folders passed over keep kNone, so with the first of two folders unwanted the
        // second gets archive 0.
        contents.archiveOfFolder[f] = contents.archives.size();
        contents.archives.push_back(ReadArchive(folder.archivePath));
        const ArchiveReading& reading = contents.archives.back();
        for (std::size_t e = 0; e < reading.directory.entries.size(); ++e) {
            const zip::DirectoryEntry& entry = reading.directory.entries[e];
            // In a zip directory a name ending in "/" is a folder, which has no data to restore.
            if (entry.name.empty() || entry.name.back() == '/') continue;
            SavedFile file;
            file.savedPath = SavedPathOf(folder.source, entry.name);
            if (accept && !accept(file.savedPath)) continue;
            file.folder = f;
            file.archive = contents.archiveOfFolder[f];
            file.entry = e;
            file.size = entry.size;
            file.modified = entry.modified;
            contents.files.push_back(std::move(file));
        }
    }
    return contents;
}

std::vector<std::string> SetMemberFiles(const SetSummary& set) {
    const std::vector<std::string> names = FileNamesIn(set.folder);
    // The stems of all indexes in the folder are needed to settle names that two sets could claim.
    // With S-1.ini and S-10.ini both there, "S-100.zip" begins with either stem followed by
    // digits, and the longer one, S-10, takes it.
    std::vector<std::string> indexStems;
    for (const std::string& name : names)
        if (SetMemberKindOf(name, StemOfIndexFile(name)) == SetMemberKind::Index) indexStems.push_back(StemOfIndexFile(name));
    return SetMembersOf(names, set.stem, indexStems);
}

}  // namespace bv
