#include "engine/run_leftovers.h"

#include <vector>

#include "win/text.h"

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

std::string PartPath(const std::string& finalPath) { return finalPath + ".part"; }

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

RunMarker::RunMarker(const std::string& folder, const std::string& stem) {
    // No sharing for delete: a later run's attempt to remove it fails while this run works.
    file_.reset(CreateFileW(Widen(folder + stem + ".part").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

int RemoveRunLeftovers(const std::string& folder) {
    std::vector<std::wstring> markers, members;
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(Widen(folder + "*.*").c_str(), &entry));
    if (!find) return 0;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = Narrow(entry.cFileName);
        if (!IsRunLeftoverName(name)) continue;
        std::string_view base = WithoutTemporaryEnding(name);
        bool marker = LooksLikeStem(base) && base.size() + 5 == name.size();
        (marker ? markers : members).push_back(entry.cFileName);
    } while (FindNextFileW(find.get(), &entry));

    int removed = 0;
    std::vector<std::wstring> working;  // stems of runs still at work in this folder
    const std::wstring wideFolder = Widen(folder);
    for (const std::wstring& marker : markers) {
        if (DeleteFileW((wideFolder + marker).c_str()))
            ++removed;
        else if (GetLastError() != ERROR_FILE_NOT_FOUND)
            working.push_back(marker.substr(0, marker.size() - 5));
    }
    for (const std::wstring& member : members) {
        bool busy = false;
        for (const std::wstring& stem : working)
            if (member.compare(0, stem.size(), stem) == 0) busy = true;
        if (!busy && DeleteFileW((wideFolder + member).c_str())) ++removed;
    }
    return removed;
}

}  // namespace bv
