/*
 * Turns an index file into a SetIndex with one verdict. The kind, name, date and entries are
 * filled in first and judged afterwards, so a refused index still carries what was read. The
 * checks run in a fixed order and the first that fails decides: no entries, then a bad identifier,
 * then a bad base.
 */
#include "base/set_index.h"

#include "base/backup_names.h"
#include "base/case_folding.h"
#include "base/file_io.h"

namespace bv {

bool IsPlainEntryIdentifier(std::string_view identifier) {
    // Two dots are refused anywhere, so even "a..b" fails.
    return identifier.find("..") == std::string_view::npos && identifier.find_first_of("\\/:") == std::string_view::npos;
}

SetIndex ReadSetIndex(const std::string& indexPath, const AnsiCodec& codec) {
    SetIndex index;
    // The verdict is still Missing here, its start value.
    if (!FileExists(indexPath)) return index;
    IniDocument document = IniDocument::Open(indexPath, codec);
    if (document.LoadError()) {
        index.verdict = SetIndex::Verdict::Unreadable;
        return index;
    }
    // The base key's presence decides, not its value; an incremental index with an empty base ends
    // as BadBase below. The choice also selects which sections supply everything else.
    const bool incremental = document.HasKey(kIndexSectionIncremental, kIndexKeyBase);
    const std::string_view general = incremental ? kIndexSectionIncremental : kIndexSectionGeneral;
    index.name = document.GetOr(general, kIndexKeyName, "");
    index.date = document.GetOr(general, kIndexKeyDate, "");
    index.dirs = document.Entries(incremental ? kIndexSectionIncrementalDirs : kIndexSectionDirs);
    index.keys = document.Entries(incremental ? kIndexSectionIncrementalKeys : kIndexSectionKeys);
    if (incremental) {
        index.kind = SetIndex::Kind::Incremental;
        index.base = document.GetOr(kIndexSectionIncremental, kIndexKeyBase, "");
    } else if (document.GetOr(kIndexSectionGeneral, kIndexKeyFileList, "") == "1") {
        index.kind = SetIndex::Kind::Full;
    }
    if (index.dirs.empty() && index.keys.empty()) {
        index.verdict = SetIndex::Verdict::Empty;
        return index;
    }
    for (const auto* entries : {&index.dirs, &index.keys})
        for (const IniEntry& entry : *entries)
            if (!IsPlainEntryIdentifier(entry.key)) {
                index.verdict = SetIndex::Verdict::BadEntry;
                index.badEntry = entry.key;
                return index;
            }
    // A set cannot be its own base. Both stems are folded, so a difference in letter case does not
    // hide that.
    if (index.kind == SetIndex::Kind::Incremental &&
        (index.base.empty() || !IsPlainEntryIdentifier(index.base) ||
         CaseFolded(index.base) == CaseFolded(StemOfIndexFile(indexPath)))) {
        index.verdict = SetIndex::Verdict::BadBase;
        return index;
    }
    index.verdict = SetIndex::Verdict::Sound;
    return index;
}

}  // namespace bv
