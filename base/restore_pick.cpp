#include "base/restore_pick.h"

#include <algorithm>
#include <cstdio>

#include "base/case_folding.h"
#include "base/path_text.h"
#include "base/utf8.h"

namespace bv {

namespace {

char AsciiFolded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Levels compare by the one case rule; ASCII, the common case, without building folded copies.
bool SameText(std::string_view a, std::string_view b) {
    auto ascii = [](char c) { return !(static_cast<unsigned char>(c) & 0x80); };
    std::size_t i = 0;
    const std::size_t n = std::min(a.size(), b.size());
    while (i < n && ascii(a[i]) && ascii(b[i]) && AsciiFolded(a[i]) == AsciiFolded(b[i])) ++i;
    if (i == a.size() && i == b.size()) return true;
    // Two ASCII letters that differ, or one text ending where the other goes on: a letter
    // beyond ASCII may fold to an ASCII one (the Kelvin sign), nothing folds to nothing.
    if (i == n || (ascii(a[i]) && ascii(b[i]))) return false;
    return CaseFolded(a) == CaseFolded(b);
}

// Code points of a text, folded; a malformed byte stands for itself, apart from every character.
std::u32string FoldedCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (std::optional<char32_t> c = NextCodePoint(text, pos)) out += CaseFoldedCodePoint(*c);
        else out += char32_t(0xDC00 + static_cast<unsigned char>(text[pos++]));
    }
    return out;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && IsPathSeparator(path.back())) path.remove_suffix(1);
    return path;
}

// Levels of a path; "C:" and "HKEY_CURRENT_USER" are levels like the others, and a share path's
// leading "\\" gives empty levels, which compare like any other.
std::vector<std::string_view> LevelsOf(std::string_view path) {
    std::vector<std::string_view> levels;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || IsPathSeparator(path[i])) {
            levels.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    return levels;
}

}  // namespace

bool FitsPattern(std::string_view patternText, std::string_view nameText) {
    // On code points, so "?" stands for one character whatever its length in UTF-8.
    const std::u32string pattern = FoldedCodePoints(patternText), name = FoldedCodePoints(nameText);
    // Greedy match with a return point at the last "*".
    std::size_t p = 0, n = 0, star = std::u32string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

bool PickTakes(std::string_view pick, std::string_view savedPath) {
    pick = WithoutTrailingSeparators(pick);
    if (pick.empty()) return false;
    const std::vector<std::string_view> picked = LevelsOf(pick);
    const std::vector<std::string_view> saved = LevelsOf(WithoutTrailingSeparators(savedPath));
    if (saved.size() < picked.size()) return false;
    for (std::size_t i = 0; i + 1 < picked.size(); ++i)
        if (!SameText(picked[i], saved[i])) return false;
    const std::string_view last = picked.back();
    const bool pattern = last.find_first_of("*?") != std::string_view::npos;
    return pattern ? FitsPattern(last, saved[picked.size() - 1]) : SameText(last, saved[picked.size() - 1]);
}

bool PickMayReach(std::string_view pick, std::string_view savedFolder) {
    const std::vector<std::string_view> picked = LevelsOf(WithoutTrailingSeparators(pick));
    const std::vector<std::string_view> saved = LevelsOf(WithoutTrailingSeparators(savedFolder));
    if (picked.size() <= saved.size()) return PickTakes(pick, savedFolder);
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (!SameText(picked[i], saved[i])) return false;
    return true;
}

bool AnyPickTakes(const std::vector<std::string>& picks, std::string_view savedPath) {
    for (const std::string& pick : picks)
        if (PickTakes(pick, savedPath)) return true;
    return false;
}

std::string SavedPathOf(std::string_view savedFolder, std::string_view entryName) {
    std::string path = WithTrailingSeparator(savedFolder);
    if (path.empty()) return path;
    for (char c : entryName) path += c == '/' ? '\\' : c;
    return path;
}

std::string KeptBothName(std::string_view name, std::string_view word, const LocalDateTime& when, int attempt) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) dot = name.size();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d%02d", when.year, when.month, when.day, when.hour,
                  when.minute);
    std::string mark = " (" + std::string(word) + stamp + ")";
    if (attempt > 1) mark += " (" + std::to_string(attempt) + ")";
    return std::string(name.substr(0, dot)) + mark + std::string(name.substr(dot));
}

std::string LastLevelOf(std::string_view path) {
    const std::vector<std::string_view> levels = LevelsOf(WithoutTrailingSeparators(path));
    return levels.empty() ? std::string() : std::string(levels.back());
}

std::string TargetFolderFor(std::string_view savedFolder, std::string_view target) {
    std::string last = LastLevelOf(savedFolder);
    if (last.size() == 2 && last[1] == ':') last.resize(1);  // a drive root: its letter
    if (last.empty()) last = "_";
    return WithTrailingSeparator(WithTrailingSeparator(target) + last);
}

}  // namespace bv
