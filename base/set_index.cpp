#include "base/set_index.h"

#include "base/backup_names.h"
#include "base/file_io.h"

namespace bv {

bool IsPlainEntryIdentifier(std::string_view identifier) {
    return identifier.find("..") == std::string_view::npos && identifier.find_first_of("\\/:") == std::string_view::npos;
}

SetIndex ReadSetIndex(const std::string& indexPath, const AnsiCodec& codec) {
    SetIndex index;
    if (!FileExists(indexPath)) return index;
    IniDocument document = IniDocument::Open(indexPath, codec);
    if (document.LoadError()) {
        index.verdict = SetIndex::Verdict::Unreadable;
        return index;
    }
    index.name = document.GetOr(kIndexSectionGeneral, kIndexKeyName, "");
    index.date = document.GetOr(kIndexSectionGeneral, kIndexKeyDate, "");
    index.dirs = document.Entries(kIndexSectionDirs);
    index.keys = document.Entries(kIndexSectionKeys);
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
    index.verdict = SetIndex::Verdict::Sound;
    return index;
}

}  // namespace bv
