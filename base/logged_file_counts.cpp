#include "base/logged_file_counts.h"

#include <vector>

namespace bv {

namespace {

constexpr std::string_view kCountMark = "[files] ";

// The lines of the text, without their line ends (a byte-order mark at the start is dropped).
std::vector<std::string_view> LinesOf(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The decimal number that `text` begins with, and what follows it.
std::optional<long long> LeadingNumber(std::string_view& text) {
    size_t digits = 0;
    while (digits < text.size() && digits < 18 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')) return std::nullopt;
    long long value = 0;
    for (char c : text.substr(0, digits)) value = value * 10 + (c - '0');
    text.remove_prefix(digits);
    return value;
}

// The folder line of a backup's log as the French and the English program wrote it:
// Dossier "<source>": <n> fichiers, ...   /   Folder "<source>": <n> files, ...
std::optional<long long> FolderLineCount(std::string_view line, std::string_view source) {
    static constexpr struct {
        std::string_view before, after;
    } kForms[] = {{"Dossier \"", " fichiers, "}, {"Folder \"", " files, "}};
    for (const auto& form : kForms) {
        std::string_view rest = line;
        if (rest.substr(0, form.before.size()) != form.before) continue;
        rest.remove_prefix(form.before.size());
        if (rest.substr(0, source.size()) != source || rest.substr(source.size(), 3) != "\": ") continue;
        rest.remove_prefix(source.size() + 3);
        auto count = LeadingNumber(rest);
        if (count && rest.substr(0, form.after.size()) == form.after) return count;
    }
    return std::nullopt;
}

}  // namespace

std::string FileCountLine(std::string_view archiveName, long long files) {
    return std::string(kCountMark) + std::string(archiveName) + " " + std::to_string(files);
}

std::optional<long long> LoggedFileCount(std::string_view logText, std::string_view archiveName, std::string_view source,
                                         int occurrence) {
    const std::vector<std::string_view> lines = LinesOf(logText);
    bool countLines = false;
    for (std::string_view line : lines) {
        if (line.substr(0, kCountMark.size()) != kCountMark) continue;
        countLines = true;
        line.remove_prefix(kCountMark.size());
        // The name may hold blanks: the count is what follows the last one.
        size_t blank = line.rfind(' ');
        if (blank == std::string_view::npos || line.substr(0, blank) != archiveName) continue;
        std::string_view number = line.substr(blank + 1);
        auto count = LeadingNumber(number);
        if (count && number.empty()) return count;
    }
    if (countLines) return std::nullopt;
    for (std::string_view line : lines) {
        auto count = FolderLineCount(line, source);
        if (count && occurrence-- == 0) return count;
    }
    return std::nullopt;
}

}  // namespace bv
