#pragma once
// A set's index file as a check or a restore reads it: its folder and key entries in file
// order, and whether it can stand for a set at all. Portable.
#include <string>
#include <string_view>
#include <vector>

#include "base/ini_document.h"

namespace bv {

struct SetIndex {
    enum class Verdict {
        Sound,
        Missing,     // no file at the path
        Unreadable,  // a file that cannot be read
        Empty,       // neither a folder nor a key (a 0-byte file among them)
        BadEntry,    // an entry identifier that would name a file outside the set's folder
        BadBase,     // a set of only what changed whose base is no other set of its folder
    };
    enum class Kind {
        Whole,        // all its files in its own archives, no file list (sets of earlier versions)
        Full,         // all its files in its own archives, and a file list
        Incremental,  // only what changed since its base; its file list says where the rest is
    };
    Kind kind = Kind::Whole;
    std::string base;            // Incremental: the stem of its base
    Verdict verdict = Verdict::Missing;
    std::vector<IniEntry> dirs;  // identifier -> folder the archive came from
    std::vector<IniEntry> keys;  // identifier -> registry key the export holds
    std::string badEntry;        // BadEntry: the identifier refused
    std::string name;            // General Name, or Incremental Name ("" when missing)
    std::string date;            // the same section's Date, display text ("" when missing)
};

// An identifier names a file of the set's folder (folder + identifier + ".zip" or ".reg"):
// no "..", no "\" or "/", no drive or stream (":").
bool IsPlainEntryIdentifier(std::string_view identifier);

// The one reader of index files: every list, read, restore, check, prune or delete of a set goes
// through it. Name and date are read whatever the verdict (a list shows an index by them).
SetIndex ReadSetIndex(const std::string& indexPath, const AnsiCodec& codec = DefaultAnsiCodec());

}  // namespace bv
