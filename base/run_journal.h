#pragma once
// Names of what a backup run writes while it works, and the text of its journal.
//
// A run writes every member of its set under a temporary name: the final name + ".part" (and
// ".tmp" while a file is replaced). Its journal "<stem>.part" begins with kRunJournalHeader and
// then names, one a line (CR LF), each file before the run begins it. A journal may name only
// temporary names of members of its own set, in its own folder; anything else it holds is
// ignored.
#include <string>
#include <string_view>
#include <vector>

namespace bv {

inline constexpr std::string_view kRunJournalHeader = "[Brimvault run]\r\n";

// True for a name that a backup run gives while it works: the run journal stem + ".part", or a
// member (stem + number + ".zip", ".reg", ".log", or the index stem + ".ini") + ".part" and/or
// ".tmp". The stem must end with "-" and at least ten digits, as set stems do.
bool IsRunLeftoverName(std::string_view name);

// True for a name shaped as a run journal: a stem + ".part". Only its first line tells whether
// it is one.
bool IsRunJournalName(std::string_view name);

// The line of the journal for the file `fileName` (a name without folder).
std::string RunJournalLine(std::string_view fileName);

// The files the journal text of `stem` names and may have removed: none when the text does not
// begin with the header; only temporary names of the set's members (no folder, no journal).
std::vector<std::string> RunJournalMembers(std::string_view text, std::string_view stem);

}  // namespace bv
