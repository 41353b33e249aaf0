/*
 * Writes and reads a set's file list, and follows the links from a set to the sets it builds on.
 * One group of functions works on disk: OpenChain opens index after index, and HolderArchivePath
 * then looks up archives among the sets it collected. The other group, BasesOf and DependantsOf,
 * walks the same links over summaries already in memory and opens nothing. Stems are compared
 * case-folded throughout, and both walks remember the stems they met so that a loop of links ends.
 */
#include "engine/set_chain.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "base/backup_names.h"
#include "base/case_folding.h"
#include "base/file_io.h"
#include "base/path_text.h"
#include "engine/chain_msg.h"
#include "engine/private_file.h"
#include "engine/sealed_export.h"
#include "win/string_table.h"
#include "zip/only_entry.h"

namespace bv {

std::string FileListPathOf(const std::string& indexPath) { return ChangeFileExt(indexPath, ".lst"); }

bool WriteSetFileList(const FileList& list, const std::string& entryName, const std::string& archivePath,
                      std::string_view password, std::string& why) {
    // In clear only in a folder of the user's own, outside the destination, while it is packed.
    PrivateTempFile clear(entryName);
    if (!clear.ok()) {
        why = clear.why();
        return false;
    }
    // A non-zero error code means failure here, the reverse of the bool results around it.
    if (std::error_code error = ReplaceFileContents(clear.path(), FileListText(list))) {
        why = error.message();
        return false;
    }
    // The fastest level: a list of a million files is written at every run, and its text
    // shrinks well all the same.
    return SealExport(clear.path(), entryName, archivePath, password, why, 1);
}

std::optional<FileList> ReadSetFileList(const std::string& indexPath, std::string_view password, std::string& fault) {
    const std::string path = FileListPathOf(indexPath);
    if (!FileExists(path)) {
        fault = FormatMsg(LoadMsg(IDS_CHAIN_LIST_MISSING), {path});
        return std::nullopt;
    }
    std::string text;
    switch (zip::ReadOnlyEntry(path, password, text)) {
    case zip::OnlyEntry::Read: break;
    // Both cases share one message, so `fault` does not tell a missing password from a wrong one.
    case zip::OnlyEntry::PasswordNeeded:
    case zip::OnlyEntry::PasswordWrong: fault = FormatMsg(LoadMsg(IDS_CHAIN_LIST_PASSWORD), {path}); return std::nullopt;
    default: fault = FormatMsg(LoadMsg(IDS_CHAIN_LIST_DAMAGED), {path, "zip"}); return std::nullopt;
    }
    std::string error;
    std::optional<FileList> list = ParseFileList(text, error);
    // `fault` is written only on failure; after a good read it keeps whatever the caller had in
    // it.
    if (!list) fault = FormatMsg(LoadMsg(IDS_CHAIN_LIST_DAMAGED), {path, error});
    return list;
}

// Goes one link per round and returns at the first fault with `sound` still false. The sets
// accepted so far stay in the chain, so `sets` may be partly filled: check `sound` before relying
// on it.
Chain OpenChain(const std::string& indexPath, bool hold) {
    Chain chain;
    std::set<std::string> seen;
    std::string path = indexPath;
    for (;;) {
        Set set = OpenSet(path, hold);
        const bool first = chain.sets.empty();
        const std::string stem = set.summary.stem;
        // A missing base is reported by its stem and not added. The set asked for is left to the
        // soundness test below, which passes on its own fault text.
        if (!first && set.verdict == SetIndex::Verdict::Missing) {
            chain.fault = FormatMsg(LoadMsg(IDS_CHAIN_BASE_MISSING), {stem});
            return chain;
        }
        if (!set.Sound()) {
            chain.fault = first ? set.fault : FormatMsg(LoadMsg(IDS_CHAIN_BASE_UNSOUND), {stem, set.fault});
            if (first && set.verdict == SetIndex::Verdict::BadBase) chain.fault = LoadMsg(IDS_CHAIN_INDEX_BAD_BASE);
            // Unlike a missing or wrong base, an unsound set is added, so the caller can still
            // look at its verdict as the last of the chain.
            chain.sets.push_back(std::move(set));
            return chain;
        }
        if (!first) {
            // A base is an older set of the same name, in the same folder, met once, with a list.
            const SetSummary& later = chain.sets.back().summary;
            // Runs for every base, since the insert also records the stem for later rounds.
            const bool loops = !seen.insert(CaseFolded(stem)).second;
            // Numbers must fall strictly along the chain: a base numbered 7 under a set numbered 7
            // is refused, as is 8.
            if (loops || CaseFolded(set.summary.name) != CaseFolded(later.name) || set.summary.number >= later.number ||
                set.summary.kind == SetIndex::Kind::Whole) {
                chain.fault = FormatMsg(LoadMsg(IDS_CHAIN_BASE_WRONG), {stem});
                return chain;
            }
        } else {
            seen.insert(CaseFolded(stem));
        }
        // Copied out first, because the move below empties `set`.
        const bool incremental = set.summary.kind == SetIndex::Kind::Incremental;
        const std::string base = set.summary.base;
        const std::string folder = set.summary.folder;
        chain.sets.push_back(std::move(set));
        if (!incremental) break;
        path = folder + base + ".ini";
    }
    chain.sound = true;
    return chain;
}

std::string HolderArchivePath(const Chain& chain, const std::string& holder) {
    // The longest stem that explains the holder: "A-10" + "10" against "A-101" + "0".
    std::size_t best = 0;
    const Set* found = nullptr;
    const std::string folded = CaseFolded(holder);
    for (const Set& set : chain.sets) {
        const std::string stem = CaseFolded(set.summary.stem);
        // Something must follow the stem, so a holder equal to a stem matches nothing. For
        // "A-1010", both "A-10" and "A-101" leave digits; the size test keeps the longer,
        // whichever comes first.
        if (folded.size() <= stem.size() || folded.compare(0, stem.size(), stem) != 0 || stem.size() < best) continue;
        const std::string digits = folded.substr(stem.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        best = stem.size();
        found = &set;
    }
    // The path uses the holder as it was given; the folded copy serves for comparing only.
    return found ? found->summary.folder + holder + ".zip" : std::string();
}

namespace {

const SetSummary* Find(const std::vector<SetSummary>& sets, const std::string& stem) {
    const std::string folded = CaseFolded(stem);
    for (const SetSummary& set : sets)
        if (CaseFolded(set.stem) == folded) return &set;
    return nullptr;
}

}  // namespace

// Nearest base first. The set's own stem is in `seen` from the start, so a link back to it ends
// the walk.
std::vector<std::string> BasesOf(const SetSummary& set, const std::vector<SetSummary>& sets) {
    std::vector<std::string> bases;
    std::set<std::string> seen{CaseFolded(set.stem)};
    const SetSummary* at = &set;
    while (at->kind == SetIndex::Kind::Incremental && !at->base.empty()) {
        if (!seen.insert(CaseFolded(at->base)).second) break;
        // Listed before it is looked up: a base absent from `sets` is still returned, as the last
        // stem, since its own links are unknown.
        bases.push_back(at->base);
        at = Find(sets, at->base);
        if (!at) break;
    }
    return bases;
}

// Turns the question round by walking the bases of every other set. With C built on B and B on A,
// asking for A gives both B and C, in the order of `sets`.
std::vector<SetSummary> DependantsOf(const SetSummary& set, const std::vector<SetSummary>& sets) {
    std::vector<SetSummary> dependants;
    const std::string folded = CaseFolded(set.stem);
    for (const SetSummary& other : sets) {
        if (CaseFolded(other.stem) == folded) continue;
        for (const std::string& base : BasesOf(other, sets))
            if (CaseFolded(base) == folded) {
                dependants.push_back(other);
                break;
            }
    }
    return dependants;
}

}  // namespace bv
