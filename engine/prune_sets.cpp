/*
 * Applies the retention rules to the sets of one name and puts the outcome into words. PruneSets
 * judges all the sets together, then marks those that kept sets are built on, and only after that
 * deletes, so a needed base is known before the first file goes. The vectors sets, judged, keep
 * and needed share one index, so their order must not change in between. PruneReportLines turns
 * the result into log lines and ends with the text of PruneSummaryText.
 */
#include "engine/prune_sets.h"

#include <windows.h>
#include <oleauto.h>
#include <shlwapi.h>

#include <algorithm>

#include "engine/backup_sets.h"
#include "engine/chain_msg.h"
#include "engine/set_chain.h"
#include "engine/path_checks.h"
#include "engine/recycle_bin.h"
#include "engine/retention_msg.h"
#include "base/backup_names.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// The comparison is ordinal, so the user's language does not affect which paths match.
bool SameNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// True when another run holds the file open without letting it be deleted: a restore holds
// the index of its set, a backup at work its marker.
bool HeldByARun(const std::string& path) {
    // The probe asks for delete access and shares everything itself, so a sharing violation comes
    // from another handle that does not share deletion. A missing file fails with another error
    // and counts as not held. Opening it this way deletes nothing.
    UniqueFile probe(CreateFileW(Widen(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

// A file whose attributes cannot be read counts as 0 bytes, so a missing member adds nothing to a
// total.
std::uint64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Removes one file as the Restore tab's delete does; the system's words when it stays.
bool RemoveFile(const std::string& path, std::string& why) {
    if (UseRecycleBin()) {
        // The shell's success alone is not enough: the file must also be gone from its place.
        if (SendToRecycleBin(path) && !FileExists(path)) return true;
        why = ErrorText(GetLastError());
        return false;
    }
    if (DeleteFileW(Widen(path).c_str())) return true;
    why = ErrorText(GetLastError());
    return false;
}

}  // namespace

// The text is read by the current user's regional settings, so whether 03/04 is a day in March or
// in April depends on them. Text that does not parse gives nothing rather than a guessed date.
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
    // Counted before any judging, so it includes the sets that stay.
    result.setsOfName = int(sets.size());
    if (sets.empty()) return result;

    std::vector<SetToJudge> judged;
    for (const BackupSet& set : sets) {
        SetToJudge one;
        one.date = ReadSetDate(set.date);
        one.order = set.number;
        // An empty justMade protects no set; otherwise the index paths are compared without regard
        // to case.
        one.justMade = !request.justMade.empty() && SameNoCase(Widen(set.indexPath), Widen(request.justMade));
        judged.push_back(one);
    }
    // A nonzero entry keeps the set and its bits tell why; zero means it may go.
    const std::vector<unsigned> keep = JudgeSets(judged, request.rules, CurrentLocalDateTime());
    // A kept set of only what changed keeps every set it is made on.
    std::vector<bool> needed(sets.size(), false);
    // If the third set is kept and BasesOf names the first two, needed becomes true for entries 0
    // and 1. Sets marked here are not followed further, so the protection of a longer chain rests
    // on BasesOf naming every link. Undated sets are kept too, and so protect their bases.
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!keep[i]) continue;
        for (const std::string& base : BasesOf(sets[i], sets))
            for (size_t j = 0; j < sets.size(); ++j)
                if (SameNoCase(Widen(sets[j].stem), Widen(base))) needed[j] = true;
    }

    for (size_t i = 0; i < sets.size(); ++i) {
        PrunedSet pruned;
        pruned.indexPath = sets[i].indexPath;
        pruned.line = sets[i].line;
        // Tested ahead of the general case so that undated sets are reported; sets kept for other
        // reasons get no entry in the result.
        if (keep[i] & kKeptUndated) {
            pruned.fate = PrunedSet::Fate::Undated;
            result.sets.push_back(pruned);
            continue;
        }
        if (keep[i]) continue;
        if (needed[i]) {
            pruned.fate = PrunedSet::Fate::KeptForChain;
            result.sets.push_back(pruned);
            continue;
        }
        const std::vector<std::string> own = SetMemberFiles(sets[i]);
        // Both probes come before the first deletion, so a set found in use keeps all its files. A
        // dry run probes too and reports the same fate.
        if (HeldByARun(sets[i].indexPath) || HeldByARun(folder + sets[i].stem + ".part")) {
            pruned.fate = PrunedSet::Fate::Held;
            result.sets.push_back(pruned);
            continue;
        }
        std::uint64_t bytes = 0;
        if (request.dryRun) {
            for (const std::string& name : own) bytes += SizeOf(folder + name);
            pruned.fate = PrunedSet::Fate::WouldGo;
        } else {
            pruned.fate = PrunedSet::Fate::Removed;
            // The loop must go by reference, because the test below compares addresses to
            // recognise the first name, which is treated as the index. If that one stays, nothing
            // else is tried; if a later file stays, the remaining ones are still removed.
            for (const std::string& name : own) {
                const std::string path = folder + name;
                // Read before the removal, as afterwards there would be no file to measure.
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
        // A set removed only in part adds the bytes of the files that went but does not raise the
        // count: two files of 5 MB gone and a third stuck add 10 MB and no set.
        result.bytesFreed += bytes;
        if (pruned.fate != PrunedSet::Fate::NotRemoved) ++result.removed;
        result.sets.push_back(pruned);
    }
    return result;
}

// A rule of zero or less is left out, so with no active rule the text is empty. The joining text
// goes only between parts.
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
        case F::KeptForChain:
            lines.push_back(set.line + " (" + set.indexPath + ") : " + LoadMsg(IDS_RETENTION_KEPT_FOR_CHAIN));
            break;
        }
    }
    // Sets kept by a rule have no entry, so this line can appear although the folder holds sets of
    // the name.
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
