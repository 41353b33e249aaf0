/*
 * Turns typed exclusion lines into folded globs and tests the items of a saved folder against
 * them. Pattern and path go through the same folding, so the matcher can compare code points for
 * plain equality. Parsing settles what a pattern names and where it is tied, and stores one glob,
 * or two when it may match at any depth. FolderExclusions then tries the patterns in list order on
 * an item's relative or full path and gives the index of the first hit.
 */
#include "base/exclude_patterns.h"

#include "base/case_folding.h"
#include "base/utf8.h"

namespace bv {

namespace {

constexpr char32_t kSeparator = U'\\';

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// "X:\..." or "\\server...".
bool BeginsWithFullPath(std::u32string_view p) {
    if (p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == U':' && p[2] == kSeparator) return true;
    return p.size() >= 3 && p[0] == kSeparator && p[1] == kSeparator && p[2] != kSeparator;
}

// One separator where several follow each other (the two of a share's name stay).
std::u32string WithSingleSeparators(std::u32string_view p, bool share) {
    std::u32string out;
    out.reserve(p.size());
    size_t start = 0;
    if (share) {
        out += U"\\\\";
        // A share's third character is not a separator, so it outlives the stripping of trailing
        // ones and starting at 2 stays in range.
        start = 2;
    }
    for (size_t i = start; i < p.size(); ++i)
        if (p[i] != kSeparator || out.empty() || out.back() != kSeparator) out += p[i];
    return out;
}

}  // namespace

std::u32string FoldForMatch(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        std::optional<char32_t> c = NextCodePoint(text, pos);
        if (!c) {
            // A malformed byte stands for itself, apart from every real character.
            out += char32_t(0xDC00 + static_cast<unsigned char>(text[pos]));
            ++pos;
            continue;
        }
        out += *c == U'/' ? kSeparator : CaseFoldedCodePoint(*c);
    }
    return out;
}

// With "*.tmp" on "a.tmp.tmp", the star first takes "a" and the glob is used up at the second dot.
// The match then goes back to the star, which takes one more character each time until the rest is
// the last ".tmp". Only `*` crosses a separator; `?` does not.
bool GlobMatches(std::u32string_view glob, std::u32string_view text) {
    // Greedy with one step back to the last `*`: since `*` matches any run, an earlier star
    // never needs to be tried again.
    size_t g = 0, t = 0;
    size_t star = std::u32string_view::npos, resume = 0;
    while (t < text.size()) {
        if (g < glob.size() && glob[g] == U'*') {
            star = g++;
            resume = t;
        } else if (g < glob.size() && (glob[g] == text[t] || (glob[g] == U'?' && text[t] != kSeparator))) {
            ++g;
            ++t;
        } else if (star != std::u32string_view::npos) {
            g = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == U'*') ++g;
    return g == glob.size();
}

std::optional<ExcludePattern> ParseExcludePattern(std::string_view line, PatternFault& fault) {
    fault = PatternFault::None;
    const std::string_view text = Trimmed(line);
    if (text.empty()) {
        fault = PatternFault::Empty;
        return std::nullopt;
    }
    if (text.find_first_of("<>|\"") != std::string_view::npos) {
        fault = PatternFault::BadCharacter;
        return std::nullopt;
    }
    ExcludePattern pattern;
    pattern.text = std::string(text);
    std::u32string p = FoldForMatch(text);
    pattern.fullPath = BeginsWithFullPath(p);
    const bool share = pattern.fullPath && p[0] == kSeparator;
    // Must be read before the trailing separators are stripped; the glob then ends in the folder's
    // name, as the item paths do.
    pattern.folders = p.back() == kSeparator;
    while (!p.empty() && p.back() == kSeparator) p.pop_back();
    bool anchored = false;
    if (!pattern.fullPath) {
        size_t lead = p.find_first_not_of(kSeparator);
        // A line of separators alone is empty by now: the search gives npos, which counts as
        // anchored, and the line is refused below as WholeFolder.
        anchored = lead != 0;
        p.erase(0, lead == std::u32string::npos ? p.size() : lead);
    }
    p = WithSingleSeparators(p, share);
    if (!anchored && !pattern.fullPath) {
        // "*\x" is "x" at any depth, the root's own level included.
        for (size_t stars = p.find_first_not_of(U'*'); stars > 0 && stars != std::u32string::npos && p[stars] == kSeparator;
             stars = p.find_first_not_of(U'*'))
            p.erase(0, stars + 1);
    }
    const bool onlyStars = p.find_first_not_of(U'*') == std::u32string::npos;  // also true when empty
    // `*\` is accepted, since it leaves out the subfolders but keeps files directly in the saved
    // folder; `*` alone would leave nothing.
    if (p.empty() || (!pattern.folders && !pattern.fullPath && onlyStars)) {
        fault = PatternFault::WholeFolder;
        return std::nullopt;
    }
    // Two globs are needed because an item at the root has no separator in its path: "thumbs.db"
    // matches only the plain glob, "a\thumbs.db" only this one.
    if (!anchored && !pattern.fullPath) pattern.anyDepth = U"*\\" + p;
    pattern.glob = std::move(p);
    return pattern;
}

ParsedPatterns ParseExcludePatterns(const std::vector<std::string>& lines) {
    ParsedPatterns parsed;
    for (const std::string& line : lines) {
        PatternFault fault;
        std::optional<ExcludePattern> pattern = ParseExcludePattern(line, fault);
        if (!pattern) {
            // One refused line voids the whole result, so a caller never gets part of a list.
            parsed.patterns.clear();
            parsed.refused = line;
            parsed.fault = fault;
            return parsed;
        }
        parsed.patterns.push_back(std::move(*pattern));
    }
    return parsed;
}

// Keeps a reference to the patterns, not a copy: the vector must outlive this object and stay
// unchanged, as the flags are worked out once here.
FolderExclusions::FolderExclusions(const std::vector<ExcludePattern>& patterns, std::string_view savedFolder)
    : patterns_(patterns), folder_(FoldForMatch(savedFolder)) {
    // A drive root such as "C:\" already ends in a separator; a second one would defeat globs,
    // which hold single separators.
    if (folder_.empty() || folder_.back() != kSeparator) folder_ += kSeparator;
    for (const ExcludePattern& pattern : patterns_) {
        anyFullPath_ = anyFullPath_ || pattern.fullPath;
        (pattern.folders ? anyFolders_ : anyFiles_) = true;
    }
}

std::optional<std::size_t> FolderExclusions::Match(std::string_view relative, bool isFolder) const {
    // Skips the folding when no pattern is of the item's kind.
    if (isFolder ? !anyFolders_ : !anyFiles_) return std::nullopt;
    const std::u32string path = FoldForMatch(relative);
    const std::u32string full = anyFullPath_ ? folder_ + path : std::u32string();
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        const ExcludePattern& pattern = patterns_[i];
        if (pattern.folders != isFolder) continue;
        const std::u32string& subject = pattern.fullPath ? full : path;
        if (GlobMatches(pattern.glob, subject) || (!pattern.anyDepth.empty() && GlobMatches(pattern.anyDepth, subject)))
            return i;
    }
    return std::nullopt;
}

std::vector<std::string> DefaultExcludePatterns() {
    return {"Thumbs.db", "~$*", "*.tmp", "\\$RECYCLE.BIN\\", "\\System Volume Information\\"};
}

}  // namespace bv
