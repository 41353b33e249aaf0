#include "engine/backup_sets.h"

#include "base/backup_names.h"
#include "base/ini_document.h"
#include "base/path_text.h"
#include "engine/recycle_bin.h"
#include "shell/main_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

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

void ListBackups(HWND listBox, const std::string& folderText, bool silent) {
    std::string folder = WithTrailingSeparator(folderText);
    if (!FolderExists(folder)) {
        if (!silent) ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_FOLDER_NOT_FOUND), {folder}));
        return;
    }
    auto& found = FoundIndexList();
    SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
    found.clear();

    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(Widen(folder + "*.ini").c_str(), &entry));
    if (find) {
        do {
            // The mask also matches longer extensions through short names (".inix"): only ".ini" counts.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !HasIniExtension(entry.cFileName)) continue;
            std::string fileName = Narrow(entry.cFileName);
            std::string line = BackupLineOf(folder + fileName);
            if (line.empty()) continue;
            SendMessageW(listBox, LB_ADDSTRING, 0, LPARAM(Widen(line).c_str()));
            found.push_back(fileName);
        } while (FindNextFileW(find.get(), &entry));
    }
    if (found.empty() && !silent) ShowMessage(MsgKind::Information, LoadMsg(IDS_NO_BACKUP_FOUND));
}

bool DeleteBackup(int position, const std::string& folderText, bool confirm) {
    const auto& found = FoundIndexList();
    if (position < 0 || size_t(position) >= found.size()) return false;
    if (confirm && !Confirm(LoadMsg(IDS_CONFIRM_DELETE_BACKUP))) return false;

    std::wstring folder = Widen(WithTrailingSeparator(folderText));
    std::wstring stem = LocaleUpper(Widen(StemOfIndexFile(found[size_t(position)])));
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
        if (UseRecycleBin())
            SendToRecycleBin(Narrow(full));
        else
            DeleteFileW(full.c_str());
    } while (FindNextFileW(find.get(), &entry));
    return matched;
}

bool DeleteAllBackups(const std::string& folder) {
    if (!Confirm(LoadMsg(IDS_CONFIRM_DELETE_ALL))) return false;
    const std::vector<std::string> sets = FoundIndexList();
    for (size_t i = 0; i < sets.size(); ++i) DeleteBackup(int(i), folder, false);
    return true;
}

}  // namespace bv
