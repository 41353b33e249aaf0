/*
 * Decides whether the bytes of a registry export are sound for one key, in a single pass over its
 * lines. The bytes are turned into UTF-8 and cut into lines; then the header, the key lines and
 * the values are checked as they come, a value spread over several lines being joined before its
 * form is judged. The first thing that does not fit ends the pass with a refusal. The lines are
 * views into the decoded text, which has to outlive them.
 */
#include "base/reg_export_check.h"

#include <optional>
#include <vector>

#include "base/utf8.h"

namespace bv {

namespace {

// "HKCU\Software\x" and "hkey_current_user\Software\x\" both give "HKEY_CURRENT_USER\Software\x".
std::optional<std::string> CanonicalKey(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == ' ')) path.remove_suffix(1);
    size_t cut = path.find('\\');
    // Without a "\" the cut is npos, and the whole text is taken as the root.
    std::string root = AsciiUpper(path.substr(0, cut));
    static const struct {
        const char* shortName;
        const char* longName;
    } roots[] = {{"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCU", "HKEY_CURRENT_USER"}, {"HKCR", "HKEY_CLASSES_ROOT"},
                 {"HKU", "HKEY_USERS"},          {"HKCC", "HKEY_CURRENT_CONFIG"}};
    for (const auto& r : roots) {
        if (root == r.shortName || root == r.longName) {
            std::string rest = cut == std::string_view::npos ? std::string() : std::string(path.substr(cut));
            // A path with an empty level, such as "HKCU\\x", gets no canonical form and so matches
            // no key.
            if (rest.find("\\\\") != std::string::npos) return std::nullopt;
            return r.longName + rest;
        }
    }
    return std::nullopt;
}

// A byte order mark picks the decoding and is dropped, since the header line is later compared
// whole; without one the bytes are read as ANSI. `ok` tells a failed decoding from a text that is
// merely empty.
std::string DecodedText(std::string_view bytes, const AnsiCodec& ansi, bool& ok) {
    ok = true;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return Utf16LeToUtf8(bytes.substr(2));
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    auto text = ansi.FromAnsi(bytes);
    if (!text) ok = false;
    return text.value_or(std::string());
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Moves `pos` past the quoted text that starts there ("\" escapes the next character).
bool SkipQuoted(std::string_view text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return false;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '\\') {
            // A "\" at the very end has nothing to escape, so the quote is still open.
            if (++pos >= text.size()) return false;
        } else if (text[pos] == '"') {
            ++pos;
            return true;
        }
    }
    return false;
}

// "01,ff,7f" (or nothing): bytes of two hex digits between commas.
bool IsByteList(std::string_view bytes) {
    if (bytes.empty()) return true;
    // Each turn takes two digits and a comma: "01,ff" has 5 characters and ends at pos 3, where 3
    // + 2 is 5. A trailing comma fails, as the next turn finds no digits.
    for (size_t pos = 0;; pos += 3) {
        if (pos + 2 > bytes.size() || !IsHexDigit(bytes[pos]) || !IsHexDigit(bytes[pos + 1])) return false;
        if (pos + 2 == bytes.size()) return true;
        if (bytes[pos + 2] != ',') return false;
    }
}

// The data after "=" in a value line, whole.
bool IsValueData(std::string_view data) {
    if (data == "-") return true;
    if (!data.empty() && data.front() == '"') {
        size_t pos = 0;
        // The closing quote must also be the last character, so nothing may follow the string.
        return SkipQuoted(data, pos) && pos == data.size();
    }
    if (data.substr(0, 6) == "dword:") {
        // 6 characters of "dword:" and exactly 8 digits.
        if (data.size() != 14) return false;
        for (char c : data.substr(6))
            if (!IsHexDigit(c)) return false;
        return true;
    }
    if (data.substr(0, 4) == "hex:") return IsByteList(data.substr(4));
    if (data.substr(0, 4) == "hex(") {
        size_t close = data.find("):", 4);
        // One to eight digits may stand in the brackets: "hex(7):" has its close at 5, and eight
        // digits put it at 12.
        if (close == std::string_view::npos || close == 4 || close > 12) return false;
        for (char c : data.substr(4, close - 4))
            if (!IsHexDigit(c)) return false;
        return IsByteList(data.substr(close + 2));
    }
    return false;
}

bool IsValueLine(std::string_view line) {
    size_t pos = 0;
    if (line.substr(0, 1) == "@") pos = 1;
    else if (!SkipQuoted(line, pos)) return false;
    if (pos >= line.size() || line[pos] != '=') return false;
    return IsValueData(line.substr(pos + 1));
}

// The lines of the text, each without its line end and trailing blanks.
std::vector<std::string_view> LinesOf(const std::string& text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // With "<=" an empty text, or one ending in a line feed, still gives a last empty line; the
    // loop ends because `start` is then set past the size.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// A value written over several lines is one: hex bytes continue after a line ending in "\"
// (the next one indented), a string continues until its closing quote. Moves `i` to the last
// line taken; false when the file ends first.
bool JoinValue(const std::vector<std::string_view>& lines, size_t& i, std::string& value) {
    // The caller passes no empty line, and a value that loses its final "\" still holds "=hex", so
    // front() and back() below have a character to read.
    value = std::string(lines[i]);
    for (;;) {
        size_t equals = 0;
        bool openString = false;
        // `equals` ends just past the name. The whole value is scanned afresh on each turn,
        // because the line just added may have closed the string or ended the bytes.
        const bool named = value.front() == '@' ? (equals = 1, true) : SkipQuoted(value, equals);
        if (named && equals + 1 < value.size() && value[equals] == '=' && value[equals + 1] == '"') {
            size_t pos = equals + 1;
            openString = !SkipQuoted(value, pos);
        }
        // A "\" that ends a line inside an open string belongs to that string, so the open string
        // is ruled out first. The test on the last character works because LinesOf has cut the
        // carriage return and blanks.
        const bool continued = !openString && value.back() == '\\' && value.find("=hex") != std::string::npos;
        if (!openString && !continued) return true;
        if (++i >= lines.size()) return false;
        std::string_view next = lines[i];
        if (continued) {
            value.pop_back();
            while (!next.empty() && (next.front() == ' ' || next.front() == '\t')) next.remove_prefix(1);
            value += next;
        } else {
            // The line feed that LinesOf cut off is part of the string and goes back in.
            value += "\n";
            value += next;
        }
    }
}

// `sound` stays false from the default, so the result is a refusal whether or not a key is given.
RegExportCheck Unsound(std::string offendingKey = {}) {
    RegExportCheck check;
    check.offendingKey = std::move(offendingKey);
    return check;
}

}  // namespace

RegExportCheck CheckRegExport(std::string_view bytes, std::string_view keyPath, const AnsiCodec& ansi) {
    // Both sides of the later comparisons go through CanonicalKey, so a short root in the index
    // matches the long one in the export.
    auto key = CanonicalKey(keyPath);
    if (!key) return Unsound(std::string(keyPath));
    bool decoded = false;
    std::string text = DecodedText(bytes, ansi, decoded);
    if (!decoded) return Unsound();

    bool headerSeen = false;
    int keys = 0;
    const std::vector<std::string_view> lines = LinesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!headerSeen) {
            if (line.empty()) continue;
            // The header must be the first line that is not empty; even a comment line before it
            // is refused.
            if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4")
                return Unsound();
            headerSeen = true;
            continue;
        }
        if (line.empty() || line.front() == ';') continue;
        if (line.front() != '[') {
            std::string value;
            // JoinValue moves `i` to the last line of the value, so the first is kept for the
            // report.
            const size_t first = i;
            // A value needs a key line before it, and it must be joined before IsValueLine can
            // judge it whole.
            if (keys == 0 || !JoinValue(lines, i, value) || !IsValueLine(value)) {
                RegExportCheck bad;
                bad.badLine = std::string(lines[first]);
                return bad;
            }
            continue;
        }
        // A lone "[" is refused here, so the line has at least two characters and size() - 2 below
        // cannot wrap.
        if (line.back() != ']') return Unsound(std::string(line));
        std::string_view named = line.substr(1, line.size() - 2);
        const bool deletion = !named.empty() && named.front() == '-';
        if (deletion) named.remove_prefix(1);
        auto written = CanonicalKey(named);
        const bool own = written && EqualsIgnoreAsciiCase(*written, *key);
        // The first key is the recorded key itself, as the registry tool exports it: an
        // export of a key below it only would have a cleaning restore delete the rest.
        if (keys == 0 && (!own || deletion)) return Unsound(std::string(named));
        // A key below the recorded one starts with it and goes on with "\": for
        // "HKEY_CURRENT_USER\a", "HKEY_CURRENT_USER\a\b" passes and "HKEY_CURRENT_USER\ab" does
        // not. The size test comes first to keep the index in range.
        if (!written || !(own || (written->size() > key->size() &&
                                  EqualsIgnoreAsciiCase(written->substr(0, key->size()), *key) &&
                                  (*written)[key->size()] == '\\')))
            return Unsound(std::string(named));
        ++keys;
    }
    // The loop ends without a header when the text holds nothing but empty lines.
    if (!headerSeen) return Unsound();
    if (keys == 0) return Unsound();
    RegExportCheck sound;
    sound.sound = true;
    return sound;
}

}  // namespace bv
