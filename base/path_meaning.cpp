/*
 * Reduces the text of a Windows path to one absolute form, so that folders can be compared as text
 * without asking the file system. AbsoluteFolderMeaning drops a device prefix, splits off the
 * drive or share root and resolves the levels after it. The other functions expect its results:
 * backslashes only, with a closing one just on a root.
 */
#include "base/path_meaning.h"

#include <vector>

namespace bv {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Folds ASCII letters only; other bytes must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Keeps empty levels, so "a\b\" gives "a", "b" and "". The caller's offset arithmetic relies on
// the lengths being untouched.
std::vector<std::string> Levels(std::string_view text) {
    std::vector<std::string> levels;
    std::string level;
    for (char c : text) {
        if (IsSeparator(c)) {
            levels.push_back(level);
            level.clear();
        } else {
            level += c;
        }
    }
    levels.push_back(level);
    return levels;
}

// A level as Windows reads it: trailing dots and blanks dropped, except that "." and ".."
// keep their meaning.
std::string Trimmed(std::string level) {
    // Without this test ".." would lose its dots and vanish as an empty level. "a. ." becomes "a",
    // and "..." becomes empty.
    if (level == "." || level == "..") return level;
    while (!level.empty() && (level.back() == '.' || level.back() == ' ')) level.pop_back();
    return level;
}

bool HoldsForbiddenCharacter(std::string_view text) {
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 text would be negative there
    // and pass for control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')
            return true;
    return false;
}

}  // namespace

std::optional<std::string> AbsoluteFolderMeaning(std::string_view path) {
    std::string text(path);
    // A "\\?\" path is taken literally by Windows, yet "." and ".." in one are still resolved
    // here: reading it as the folder it would otherwise name errs on the safe side.
    if (StartsWithNoCase(text, "\\\\?\\UNC\\") || StartsWithNoCase(text, "//?/UNC/")) {
        // "\\?\UNC\srv\data" becomes "\\srv\data". This form is tested first, because the general
        // prefix rule below would leave "UNC\srv\data", which reads as relative.
        text = "\\\\" + text.substr(8);
    } else if (text.size() >= 4 && IsSeparator(text[0]) && IsSeparator(text[1]) && (text[2] == '?' || text[2] == '.') &&
               IsSeparator(text[3])) {
        text = text.substr(4);
    }
    if (text.empty()) return std::nullopt;

    std::string root;
    std::string_view rest;
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
        if (text.size() == 2 || !IsSeparator(text[2])) return std::nullopt;  // "C:" or "C:x": drive-relative
        // The drive letter is put in upper case, so "c:/x" and "C:\x" give the same text.
        root = std::string(1, char(text[0] >= 'a' ? text[0] - 'a' + 'A' : text[0])) + ":\\";
        rest = std::string_view(text).substr(3);
    } else if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
        std::vector<std::string> levels = Levels(std::string_view(text).substr(2));
        if (levels.size() < 2) return std::nullopt;
        std::string server = Trimmed(levels[0]), share = Trimmed(levels[1]);
        if (server.empty() || share.empty() || server == "." || server == ".." || share == "." || share == "..")
            return std::nullopt;
        root = "\\\\" + server + "\\" + share + "\\";
        // Counts the levels as written, not trimmed, because this is an offset into text. For
        // "\\srv\data\x" it is 2+3+1+4 = 10, the separator before "x"; without a further separator
        // it equals the size and rest is empty.
        size_t skip = 2 + levels[0].size() + 1 + levels[1].size();
        rest = skip < text.size() ? std::string_view(text).substr(skip + 1) : std::string_view();
    } else {
        return std::nullopt;  // relative, or rooted on whatever the current drive is
    }
    if (HoldsForbiddenCharacter(rest) || rest.find(':') != std::string_view::npos) return std::nullopt;

    std::vector<std::string> kept;
    for (std::string level : Levels(rest)) {
        level = Trimmed(level);
        if (level.empty() || level == ".") continue;
        if (level == "..") {
            // At the root ".." has nothing to remove and is ignored: "C:\..\a" gives "C:\a".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(level);
    }
    std::string result = root;
    for (size_t i = 0; i < kept.size(); ++i) {
        // The root already ends with a backslash, so one is added only between levels.
        if (i > 0) result += '\\';
        result += kept[i];
    }
    return result;
}

// Gives "C:\" for "C:\a" and "\\srv\data\" for "\\srv\data\x"; text of neither form gives an empty
// string.
std::string RootOfMeaning(std::string_view absolute) {
    if (absolute.size() >= 3 && absolute[1] == ':') return std::string(absolute.substr(0, 3));
    if (absolute.rfind("\\\\", 0) == 0) {
        size_t server = absolute.find('\\', 2);
        if (server == std::string_view::npos) return std::string(absolute);
        size_t share = absolute.find('\\', server + 1);
        if (share == std::string_view::npos) return std::string(absolute) + "\\";
        return std::string(absolute.substr(0, share + 1));
    }
    return {};
}

bool IsRootMeaning(std::string_view absolute) {
    // The empty text is ruled out first, as its root is empty too and would compare equal.
    return !absolute.empty() && EqualNoCase(RootOfMeaning(absolute), absolute);
}

bool IsSameOrInsideMeaning(std::string_view inner, std::string_view outer) {
    std::string base(outer);
    if (base.empty()) return false;
    // The closing backslash makes whole levels match: "C:\ab" isn't inside "C:\a", while "C:\a" is
    // inside itself.
    if (base.back() != '\\') base += '\\';
    std::string inside(inner);
    if (inside.empty()) return false;
    if (inside.back() != '\\') inside += '\\';
    return StartsWithNoCase(inside, base);
}

}  // namespace bv
