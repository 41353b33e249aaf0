#include "engine/backup_sets.h"

#include <windows.h>

#include "base/backup_names.h"
#include "base/ini_document.h"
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

bool HasIniExtension(const std::wstring& name) {
    return name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, L".ini") == 0;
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

std::string BackupLineOf(const std::string& indexPath) {
    IniDocument index = IniDocument::Open(indexPath);
    if (index.LoadError()) return {};
    std::string name = index.GetOr(kIndexSectionGeneral, kIndexKeyName, "");
    std::string date = index.GetOr(kIndexSectionGeneral, kIndexKeyDate, "");
    if (name.empty() || date.empty()) return {};
    return name + " " + date;
}

ListOutcome FindBackupSets(const std::string& folderText, std::vector<BackupSet>& sets) {
    sets.clear();
    const std::string folder = WithTrailingSeparator(folderText);
    if (!DirectoryExists(folder)) return ListOutcome::FolderMissing;
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(Widen(folder + "*.ini").c_str(), &entry));
    if (!find) return ListOutcome::Listed;
    do {
        // The mask also matches longer extensions through short names (".inix"): only ".ini" counts.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !HasIniExtension(entry.cFileName)) continue;
        BackupSet set;
        set.indexPath = folder + Narrow(entry.cFileName);
        IniDocument index = IniDocument::Open(set.indexPath);
        if (index.LoadError()) continue;
        set.name = index.GetOr(kIndexSectionGeneral, kIndexKeyName, "");
        set.date = index.GetOr(kIndexSectionGeneral, kIndexKeyDate, "");
        if (set.name.empty() || set.date.empty()) continue;
        set.line = set.name + " " + set.date;
        sets.push_back(std::move(set));
    } while (FindNextFileW(find.get(), &entry));
    return ListOutcome::Listed;
}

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
