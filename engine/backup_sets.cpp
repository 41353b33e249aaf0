#include "engine/backup_sets.h"

#include <windows.h>

#include "base/backup_names.h"
#include "engine/path_checks.h"
#include "engine/recycle_bin.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// Upper case by the user's locale, as the names of a set are compared.
std::wstring LocaleUpper(const std::wstring& text) {
    if (text.empty()) return text;
    int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), int(text.size()), nullptr, 0);
    std::wstring upper(size_t(n), L'\0');
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), int(text.size()), upper.data(), n);
    return upper;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string>& FoundIndexList() {
    static std::vector<std::string> list;
    return list;
}

std::string BackupLineOf(const std::string& indexPath) { return SummaryOf(indexPath).line; }

ListOutcome FindBackupSets(const std::string& folder, std::vector<BackupSet>& sets) { return ListSets(folder, sets); }

bool DeleteBackupSet(const std::string& indexPath) { return DeleteBackupSet(indexPath, UseRecycleBin()); }

bool DeleteBackupSet(const std::string& indexPath, bool toRecycleBin) {
    std::wstring folder = Widen(FolderOf(indexPath));
    std::wstring stem = LocaleUpper(Widen(StemOfIndexFile(FileNameOf(indexPath))));
    // An index file named ".ini" has no stem: it would match every entry of the folder.
    if (stem.empty()) return false;

    bool matched = false;
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW((folder + L"*.*").c_str(), &entry));
    if (!find) return false;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (LocaleUpper(name).compare(0, stem.size(), stem) != 0) continue;
        matched = true;
        std::wstring full = folder + name;
        if (toRecycleBin)
            SendToRecycleBin(Narrow(full));
        else
            DeleteFileW(full.c_str());
    } while (FindNextFileW(find.get(), &entry));
    return matched;
}

}  // namespace bv
