#include "base/run_journal.h"

#include "base/set_members.h"

namespace bv {

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = text[text.size() - tail.size() + i], b = tail[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A set stem, possibly followed by a member number: "-" then ten digits or more at the end.
bool LooksLikeStem(std::string_view base) {
    size_t digits = 0;
    while (digits < base.size() && base[base.size() - 1 - digits] >= '0' && base[base.size() - 1 - digits] <= '9')
        ++digits;
    return digits >= 10 && digits < base.size() && base[base.size() - 1 - digits] == '-';
}

// Name without its ".tmp" and ".part" endings, or "" when it has neither.
std::string_view WithoutTemporaryEnding(std::string_view name) {
    size_t before = name.size();
    if (EndsWithNoCase(name, ".tmp")) name.remove_suffix(4);
    if (EndsWithNoCase(name, ".part")) name.remove_suffix(5);
    return name.size() == before ? std::string_view() : name;
}

}  // namespace

bool IsRunLeftoverName(std::string_view name) {
    std::string_view base = WithoutTemporaryEnding(name);
    if (base.empty()) return false;
    for (std::string_view extension : {".zip", ".reg", ".log", ".ini"}) {
        if (EndsWithNoCase(base, extension)) {
            base.remove_suffix(extension.size());
            break;
        }
    }
    return LooksLikeStem(base);
}

bool IsRunJournalName(std::string_view name) {
    if (!EndsWithNoCase(name, ".part")) return false;
    name.remove_suffix(5);
    return LooksLikeStem(name);
}

std::string RunJournalLine(std::string_view fileName) { return std::string(fileName) + "\r\n"; }

std::vector<std::string> RunJournalMembers(std::string_view text, std::string_view stem) {
    std::vector<std::string> members;
    if (stem.empty() || text.substr(0, kRunJournalHeader.size()) != kRunJournalHeader) return members;
    text.remove_prefix(kRunJournalHeader.size());
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() <= stem.size() || line.substr(0, stem.size()) != stem) continue;
        bool plain = true;  // a bare file name: no folder, drive or control character
        for (char c : line)
            if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) plain = false;
        if (!plain) continue;
        // Only what the one rule of a set's files (base/set_members.h) gives this set.
        if (!IsRunLeftoverName(line) || IsRunJournalName(line) || SetMemberKindOf(line, stem) != SetMemberKind::Leftover)
            continue;
        members.emplace_back(line);
    }
    return members;
}

}  // namespace bv
