#pragma once
// How many files went into each archive of a set, as the set's log says. A backup writes one
// line per archive in a form no language changes ("[files] <archive> <count>"), read back by a
// check or a restore whatever the language of the program then. Logs written before that line
// existed say it only in their folder lines, in French or in English; those are read too.
// Portable.
#include <optional>
#include <string>
#include <string_view>

namespace bv {

// The line that records `files` for the archive named `archiveName` (file name, no folder).
std::string FileCountLine(std::string_view archiveName, long long files);

// The count the log gives for the archive `archiveName`. A log without any count line is read
// the older way: the `occurrence`-th folder line (from 0) for folder `source`, as the index
// names it, in either language. Nothing when the log does not say.
std::optional<long long> LoggedFileCount(std::string_view logText, std::string_view archiveName, std::string_view source,
                                         int occurrence);

}  // namespace bv
