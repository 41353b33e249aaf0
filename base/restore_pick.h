#pragma once
// The rules of a restore of picked files: which saved paths a selection takes, the name a
// restored copy takes beside a file that stands there, and where a saved folder's files go when
// they are restored into another folder. Portable: works on path texts only.
//
// A saved path is the folder as the index file gives it, followed by the entry's path below it
// with "\" between levels ("C:\Users\me\Documents\Projets\plan.txt"), or a key path
// ("HKEY_CURRENT_USER\Software\Brimvault").
#include <string>
#include <string_view>
#include <vector>

#include "base/local_date_time.h"

namespace bv {

// True when `name` fits `pattern`, where "*" stands for any run of characters and "?" for one;
// letters compare without regard to case (base/case_folding.h).
bool FitsPattern(std::string_view pattern, std::string_view name);

// True when the pick takes the saved path: the pick names it, or a folder (or key) above it.
// "/" and "\" both separate levels, a trailing separator is ignored, letters compare without
// regard to case (base/case_folding.h). "*" and "?" may stand in the pick's last level, which then takes
// every path whose level at that depth fits ("C:\Docs\*.txt", "C:\Docs\Proj*\").
bool PickTakes(std::string_view pick, std::string_view savedPath);

// True when the pick may take something saved in `savedFolder` (the pick lies in it, or names
// it or a folder above it): an archive no pick may reach is not opened.
bool PickMayReach(std::string_view pick, std::string_view savedFolder);

// True when any pick of the list takes the saved path.
bool AnyPickTakes(const std::vector<std::string>& picks, std::string_view savedPath);

// The saved path of an archive entry: the saved folder, a "\" unless it has one, and the
// entry name with "/" turned into "\".
std::string SavedPathOf(std::string_view savedFolder, std::string_view entryName);

// The name a restored copy of `name` takes beside the file of that name: "rapport.docx"
// restored at 2026-12-17 09:30 with the word "restauré" gives "rapport (restauré 2026-12-17
// 0930).docx"; a name with no extension (or only a leading dot) gets the mark at its end.
// `attempt` 2 and on add " (2)", " (3)" after the mark, for when that name is taken too.
std::string KeptBothName(std::string_view name, std::string_view word, const LocalDateTime& when, int attempt = 1);

// The folder a saved folder's files go into when restored into `target`: the target, then the
// saved folder's last name ("C:\Users\me\Documents\" into "D:\Old" gives "D:\Old\Documents\";
// a drive root "C:\" gives "D:\Old\C\"; a share root "\\srv\data\" gives "D:\Old\data\").
std::string TargetFolderFor(std::string_view savedFolder, std::string_view target);

// The last level of a key path or folder path (trailing separators ignored).
std::string LastLevelOf(std::string_view path);

}  // namespace bv
