#include "engine/prune_sets.h"

#include <windows.h>
#include <oleauto.h>
#include <shlwapi.h>

#include <algorithm>

#include "engine/backup_sets.h"
#include "engine/path_checks.h"
#include "engine/recycle_bin.h"
#include "engine/retention_msg.h"
#include "base/backup_names.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

bool SameNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view head) {
    return text.size() >= head.size() && SameNoCase(text.substr(0, head.size()), head);
}

// "<stem><digits>.zip" or "<stem><digits>.reg": an archive or export of the set of `stem`.
bool IsMemberName(std::wstring_view name, std::wstring_view stem) {
    if (!StartsWithNoCase(name, stem) || name.size() < stem.size() + 5) return false;
    std::wstring_view tail = name.substr(stem.size());
    std::wstring_view extension = tail.substr(tail.size() - 4);
    if (!SameNoCase(extension, L".zip") && !SameNoCase(extension, L".reg")) return false;
    std::wstring_view number = tail.substr(0, tail.size() - 4);
    return std::all_of(number.begin(), number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The files of one folder, and the stems of every index file in it.
struct FolderContents {
    std::vector<std::wstring> files;
    std::vector<std::wstring> indexStems;
};

FolderContents ReadFolder(const std::string& folder) {
    FolderContents contents;
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(Widen(folder + "*").c_str(), &entry));
    if (!find) return contents;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring name = entry.cFileName;
        contents.files.push_back(name);
        if (name.size() > 4 && SameNoCase(std::wstring_view(name).substr(name.size() - 4), L".ini"))
            contents.indexStems.push_back(name.substr(0, name.size() - 4));
    } while (FindNextFileW(find.get(), &entry));
    return contents;
}

// The set's own files, the index first. A member name that the longer stem of another index
// of the folder also explains belongs to that set ("A-10" + "10.zip" against "A-101" + "0.zip").
std::vector<std::wstring> OwnFiles(const FolderContents& contents, const std::wstring& stem) {
    std::vector<std::wstring> own;
    for (const wchar_t* extension : {L".ini", L".log"})
        for (const std::wstring& name : contents.files)
            if (SameNoCase(name, stem + extension)) own.push_back(name);
    for (const std::wstring& name : contents.files) {
        if (!IsMemberName(name, stem)) continue;
        bool other = false;
        for (const std::wstring& longer : contents.indexStems)
            if (longer.size() > stem.size() && IsMemberName(name, longer)) other = true;
        if (!other) own.push_back(name);
    }
    return own;
}

// True when another run holds the file open without letting it be deleted: a restore holds
// the index of its set, a backup at work its marker.
bool HeldByARun(const std::string& path) {
    UniqueFile probe(CreateFileW(Widen(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

std::uint64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Removes one file as the Restore tab's delete does; the system's words when it stays.
bool RemoveFile(const std::string& path, std::string& why) {
    if (UseRecycleBin()) {
        if (SendToRecycleBin(path) && !FileExists(path)) return true;
        why = ErrorText(GetLastError());
        return false;
    }
    if (DeleteFileW(Widen(path).c_str())) return true;
    why = ErrorText(GetLastError());
    return false;
}

std::int64_t SetNumberOf(const std::string& stem) {
    size_t dash = stem.find_last_of('-');
    std::int64_t number = 0;
    if (dash == std::string::npos) return 0;
    for (size_t i = dash + 1; i < stem.size() && i < dash + 19; ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        number = number * 10 + (stem[i] - '0');
    }
    return number;
}

}  // namespace

std::optional<LocalDateTime> ReadSetDate(const std::string& dateText) {
    if (dateText.empty()) return std::nullopt;
    std::wstring wide = Widen(dateText);
    DATE date = 0;
    if (FAILED(VarDateFromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &date))) return std::nullopt;
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(date, &time)) return std::nullopt;
    return LocalDateTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, 0};
}

PruneResult PruneSets(const PruneRequest& request) {
    PruneResult result;
    const std::string folder = WithTrailingSeparator(request.folder);
    std::vector<BackupSet> all;
    FindBackupSets(folder, all);
    std::vector<BackupSet> sets;
    for (BackupSet& set : all)
        if (set.name == request.name) sets.push_back(std::move(set));
    result.setsOfName = int(sets.size());
    if (sets.empty()) return result;

    std::vector<SetToJudge> judged;
    for (const BackupSet& set : sets) {
        SetToJudge one;
        one.date = ReadSetDate(set.date);
        one.order = SetNumberOf(StemOfIndexFile(set.indexPath));
        one.justMade = !request.justMade.empty() && SameNoCase(Widen(set.indexPath), Widen(request.justMade));
        judged.push_back(one);
    }
    const std::vector<unsigned> keep = JudgeSets(judged, request.rules, CurrentLocalDateTime());

    const FolderContents contents = ReadFolder(folder);
    for (size_t i = 0; i < sets.size(); ++i) {
        PrunedSet pruned;
        pruned.indexPath = sets[i].indexPath;
        pruned.line = sets[i].line;
        if (keep[i] & kKeptUndated) {
            pruned.fate = PrunedSet::Fate::Undated;
            result.sets.push_back(pruned);
            continue;
        }
        if (keep[i]) continue;
        const std::wstring stem = Widen(StemOfIndexFile(sets[i].indexPath));
        const std::vector<std::wstring> own = OwnFiles(contents, stem);
        if (HeldByARun(sets[i].indexPath) || HeldByARun(folder + Narrow(stem) + ".part")) {
            pruned.fate = PrunedSet::Fate::Held;
            result.sets.push_back(pruned);
            continue;
        }
        std::uint64_t bytes = 0;
        if (request.dryRun) {
            for (const std::wstring& name : own) bytes += SizeOf(folder + Narrow(name));
            pruned.fate = PrunedSet::Fate::WouldGo;
        } else {
            pruned.fate = PrunedSet::Fate::Removed;
            for (const std::wstring& name : own) {
                const std::string path = folder + Narrow(name);
                const std::uint64_t size = SizeOf(path);
                std::string why;
                if (RemoveFile(path, why)) {
                    bytes += size;
                } else {
                    pruned.fate = PrunedSet::Fate::NotRemoved;
                    pruned.detail += (pruned.detail.empty() ? "" : "; ") + path + ": " + why;
                    if (&name == &own.front()) break;  // the index stays: so does the whole set
                }
            }
        }
        pruned.bytes = bytes;
        result.bytesFreed += bytes;
        if (pruned.fate != PrunedSet::Fate::NotRemoved) ++result.removed;
        result.sets.push_back(pruned);
    }
    return result;
}

std::string RetentionRulesText(const RetentionRules& rules) {
    std::vector<std::string> parts;
    if (rules.last > 0) parts.push_back(FormatMsg(LoadMsg(IDS_KEEP_RULE_LAST), {std::to_string(rules.last)}));
    if (rules.daily > 0) parts.push_back(FormatMsg(LoadMsg(IDS_KEEP_RULE_DAILY), {std::to_string(rules.daily)}));
    if (rules.weekly > 0) parts.push_back(FormatMsg(LoadMsg(IDS_KEEP_RULE_WEEKLY), {std::to_string(rules.weekly)}));
    if (rules.monthly > 0) parts.push_back(FormatMsg(LoadMsg(IDS_KEEP_RULE_MONTHLY), {std::to_string(rules.monthly)}));
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : LoadMsg(IDS_KEEP_RULE_JOIN)) + part;
    return text;
}

std::vector<std::string> PruneReportLines(const PruneResult& result, const RetentionRules& rules) {
    const std::string rulesText = RetentionRulesText(rules);
    std::vector<std::string> lines{FormatMsg(LoadMsg(IDS_LOG_KEEP_TITLE), {rulesText})};
    for (const PrunedSet& set : result.sets) {
        using F = PrunedSet::Fate;
        switch (set.fate) {
        case F::Removed: lines.push_back(FormatMsg(LoadMsg(IDS_LOG_KEEP_REMOVED), {set.line, set.indexPath, rulesText})); break;
        case F::WouldGo: lines.push_back(FormatMsg(LoadMsg(IDS_LOG_KEEP_WOULD_GO), {set.line, set.indexPath, rulesText})); break;
        case F::NotRemoved: lines.push_back(FormatMsg(LoadMsg(IDS_LOG_KEEP_NOT_REMOVED), {set.line, set.indexPath, set.detail})); break;
        case F::Held: lines.push_back(FormatMsg(LoadMsg(IDS_LOG_KEEP_HELD), {set.line, set.indexPath})); break;
        case F::Undated: lines.push_back(FormatMsg(LoadMsg(IDS_LOG_KEEP_UNDATED), {set.line, set.indexPath})); break;
        }
    }
    if (result.sets.empty()) lines.push_back(LoadMsg(IDS_LOG_KEEP_NONE));
    lines.push_back(PruneSummaryText(result.removed, result.bytesFreed));
    return lines;
}

std::string PruneSummaryText(int removed, std::uint64_t bytes) {
    wchar_t size[64] = {};
    StrFormatByteSizeW(LONGLONG(bytes), size, 64);
    return FormatMsg(LoadMsg(IDS_KEEP_SUMMARY), {std::to_string(removed), Narrow(size)});
}

}  // namespace bv
