/*
 * Judges entry names by their text alone, without asking the file system. One check looks up the
 * extension after the last dot in a fixed list; the other splits the name at each '/', tests every
 * level and joins the accepted ones into a relative path. A single bad level rejects the whole
 * name, rather than being repaired.
 */
#include "entry_names.h"
#include "zip_engine.h"

#include <array>
#include <cctype>

namespace bv::zip {

namespace {

// Folds A to Z only and leaves other bytes alone, so UTF-8 sequences survive and no locale
// matters.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsDeviceName(std::string_view level) {
    // Cut at the first dot, because Windows reserves a device name with any extension too:
    // "con.tar.gz" gives "con" and is refused.
    std::string stem = Lower(level.substr(0, level.find('.')));
    static constexpr std::array<std::string_view, 6> kPlain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (auto name : kPlain)
        if (stem == name) return true;
    // Exactly four characters ending in a digit: "com1" and "lpt9.txt" match, "com10" does not.
    if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' && stem[3] <= '9')
        return true;
    return false;
}

bool IsSafeLevel(std::string_view level) {
    if (level.empty() || level == "..") return false;
    // Windows drops trailing dots and blanks, so such a level would end up under another name than
    // the one checked.
    if (level.back() == '.' || level.back() == ' ') return false;
    return !IsDeviceName(level);
}

}  // namespace

bool IsStoredExtension(std::string_view fileName) {
    static constexpr std::array<std::string_view, 26> kStored = {
        "gif", "png", "z",   "zip", "zoo", "arc",  "lzh", "arj", "taz", "tgz",    "lha", "rar", "ace",
        "cab", "gz",  "gzip", "jar", "exe", "jpg", "jpeg", "7zp", "mp3", "wmv", "wma", "dvr-ms", "avi"};
    std::size_t slash = fileName.find_last_of('/');
    // The folder part goes first, so a dot in it is not taken for an extension: "v1.zip/readme"
    // has none.
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext = Lower(fileName.substr(dot + 1));
    for (auto stored : kStored)
        if (ext == stored) return true;
    return false;
}

std::optional<std::string> SafeRelativePath(std::string_view entryName) {
    if (entryName.empty() || entryName.front() == '/') return std::nullopt;
    // The bytes are read as unsigned; as signed values, those of a UTF-8 sequence could be
    // negative and fall under the 0x20 limit.
    for (unsigned char c : entryName)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return std::nullopt;
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = entryName.find('/', start);
        std::string_view level = entryName.substr(start, end == std::string_view::npos ? end : end - start);
        // Levels of "." are dropped, so "./a/./b" becomes "a/b". An empty level is refused, which
        // rules out "a//b" and also a name ending in '/', such as "a/".
        if (level != ".") {
            if (!IsSafeLevel(level)) return std::nullopt;
            if (!out.empty()) out.push_back('/');
            out.append(level);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Reached with nothing collected when the name consists of "." levels alone, which would mean
    // the base folder itself.
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace bv::zip
