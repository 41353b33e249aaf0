#pragma once
// Which files of a folder belong to one backup set: the one rule by which sets are listed,
// pruned and deleted. Portable: works on names only.
//
// The set of stem S owns "S.ini" (its index), "S.log" (its log), "S.lst" (its file list),
// "S<digits>.zip" (an archive),
// "S<digits>.reg" (an export), and what a run of it leaves while it works: its journal "S.part"
// and any of those names + ".part" and/or ".tmp". Names compare without regard to case
// (base/case_folding.h). A name that the longer stem of another index of the folder also
// explains belongs to that set: "A-10" + "10.zip" against "A-101" + "0.zip".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

enum class SetMemberKind { None, Index, Log, FileList, Archive, Export, Leftover };

// What `name` (no folder) is to the set of `stem`.
SetMemberKind SetMemberKindOf(std::string_view name, std::string_view stem);

// The names among `names` that belong to the set of `stem`, its index first when there, then in
// the order given. `indexStems`: the stems of every index file of the folder.
std::vector<std::string> SetMembersOf(const std::vector<std::string>& names, std::string_view stem,
                                      const std::vector<std::string>& indexStems);

// The set number a stem ends with: the digits after its last "-" (0 when there are none, or
// something else follows the dash).
std::int64_t SetNumberOfStem(std::string_view stem);

}  // namespace bv
