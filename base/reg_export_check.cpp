#include "base/reg_export_check.h"

#include <optional>

#include "base/utf8.h"

namespace bv {

namespace {

// "HKCU\Software\x" and "hkey_current_user\Software\x\" both give "HKEY_CURRENT_USER\Software\x".
std::optional<std::string> CanonicalKey(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == ' ')) path.remove_suffix(1);
    size_t cut = path.find('\\');
    std::string root = AsciiUpper(path.substr(0, cut));
    static const struct {
        const char* shortName;
        const char* longName;
    } roots[] = {{"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCU", "HKEY_CURRENT_USER"}, {"HKCR", "HKEY_CLASSES_ROOT"},
                 {"HKU", "HKEY_USERS"},          {"HKCC", "HKEY_CURRENT_CONFIG"}};
    for (const auto& r : roots) {
        if (root == r.shortName || root == r.longName) {
            std::string rest = cut == std::string_view::npos ? std::string() : std::string(path.substr(cut));
            if (rest.find("\\\\") != std::string::npos) return std::nullopt;
            return r.longName + rest;
        }
    }
    return std::nullopt;
}

std::string DecodedText(std::string_view bytes, const AnsiCodec& ansi, bool& ok) {
    ok = true;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return Utf16LeToUtf8(bytes.substr(2));
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    auto text = ansi.FromAnsi(bytes);
    if (!text) ok = false;
    return text.value_or(std::string());
}

}  // namespace

RegExportCheck CheckRegExport(std::string_view bytes, std::string_view keyPath, const AnsiCodec& ansi) {
    auto key = CanonicalKey(keyPath);
    if (!key) return {false, std::string(keyPath)};
    bool decoded = false;
    std::string text = DecodedText(bytes, ansi, decoded);
    if (!decoded) return {false, {}};

    bool headerSeen = false;
    int keys = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (!headerSeen) {
            if (line.empty()) continue;
            if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4")
                return {false, {}};
            headerSeen = true;
            continue;
        }
        if (line.empty() || line.front() != '[') continue;
        if (line.back() != ']') return {false, std::string(line)};
        std::string_view named = line.substr(1, line.size() - 2);
        if (!named.empty() && named.front() == '-') named.remove_prefix(1);
        auto written = CanonicalKey(named);
        if (!written || !(EqualsIgnoreAsciiCase(*written, *key) ||
                          (written->size() > key->size() && EqualsIgnoreAsciiCase(written->substr(0, key->size()), *key) &&
                           (*written)[key->size()] == '\\')))
            return {false, std::string(named)};
        ++keys;
    }
    if (!headerSeen) return {false, {}};
    if (keys == 0) return {false, {}};
    return {true, {}};
}

}  // namespace bv
