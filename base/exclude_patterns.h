#pragma once
// Patterns that leave files and folders of a saved folder out of a backup, one per line:
//   `*`  any run of characters, within a name and across folders;  `?`  one character of a name;
//   `\` and `/` both separate folders; case never matters (every letter, by the rule of
//   base/case_folding.h).
//   A pattern ending in a separator names folders: such a folder is left out whole (a walk
//   never enters it); any other pattern names files.
//   A pattern beginning with a separator is anchored at the saved folder's root (`\build\`);
//   otherwise it matches at any depth (`Thumbs.db` is the same as `*\Thumbs.db`).
//   A pattern beginning with a full path (`C:\Users\me\Videos\`, `\\server\share\x\`) is
//   matched against the full path of each item, so it applies only under that path.
// Portable: knows no file system, only texts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// Why a pattern is refused.
enum class PatternFault {
    None,
    Empty,           // nothing but spaces
    BadCharacter,    // holds < > | or "
    WholeFolder,     // would leave out the whole saved folder (`*`, `\`, `\*`)
};

struct ExcludePattern {
    std::string text;            // the line as kept in the list (spaces around it trimmed)
    bool folders = false;        // ends in a separator: names folders, not files
    bool fullPath = false;       // begins with a drive or a share
    std::u32string glob;         // folded, `\` as the only separator, anchors worked in
    std::u32string anyDepth;     // `*\` + glob for a pattern matched at any depth, else empty
};

// Reads one pattern; `fault` says why there is none.
std::optional<ExcludePattern> ParseExcludePattern(std::string_view line, PatternFault& fault);

struct ParsedPatterns {
    std::vector<ExcludePattern> patterns;
    std::string refused;                 // the first refused line, as given
    PatternFault fault = PatternFault::None;
    bool ok() const { return fault == PatternFault::None; }
};

// Reads every line; stops at the first refused one.
ParsedPatterns ParseExcludePatterns(const std::vector<std::string>& lines);

// The text a pattern is compared with: letters folded, `/` turned into `\` (exposed for tests).
std::u32string FoldForMatch(std::string_view text);

// True when `text` (folded) matches `glob` (folded) whole.
bool GlobMatches(std::u32string_view glob, std::u32string_view text);

// The patterns as they apply to one saved folder.
class FolderExclusions {
public:
    // `savedFolder`: the saved folder's full path (full-path patterns are matched against it
    // followed by the item's relative path).
    FolderExclusions(const std::vector<ExcludePattern>& patterns, std::string_view savedFolder);

    // The position of the first pattern that leaves out this item, if any. `relative`: the
    // item's path below the saved folder (either separator); `isFolder`: a folder, else a file.
    std::optional<std::size_t> Match(std::string_view relative, bool isFolder) const;

    bool empty() const { return patterns_.empty(); }

private:
    const std::vector<ExcludePattern>& patterns_;
    std::u32string folder_;  // folded, ending in `\`
    bool anyFullPath_ = false;
    bool anyFolders_ = false, anyFiles_ = false;
};

// The patterns a first start offers.
std::vector<std::string> DefaultExcludePatterns();

}  // namespace bv
