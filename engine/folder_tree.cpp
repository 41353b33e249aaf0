#include "engine/folder_tree.h"

#include <windows.h>

#include <ctime>

#include "engine/engine_callbacks.h"
#include "engine/recycle_bin.h"
#include "win/message_pump.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
    return path;
}

std::wstring WithTrailingSeparatorW(std::wstring path) {
    if (path.empty() || !IsSeparator(path.back())) path += L'\\';
    return path;
}

// "C:", "C:\", "\\server\share", "\\server\share\" and their "\\?\" forms.
bool IsRootByItsText(std::wstring path) {
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) path = L"\\\\" + path.substr(8);
    else if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) path = path.substr(4);
    path = WithoutTrailingSeparator(path);
    if (path.size() == 2 && path[1] == L':') return true;
    if (path.size() <= 1) return true;  // "\" is the root of the current drive
    if (path.rfind(L"\\\\", 0) == 0) {
        size_t server_end = path.find(L'\\', 2);
        if (server_end == std::wstring::npos) return true;  // "\\server" alone
        return path.find(L'\\', server_end + 1) == std::wstring::npos;
    }
    return false;
}

// Lets the window repaint at most once per second of wall clock.
class SecondPump {
public:
    void Tick() {
        std::time_t now = std::time(nullptr);
        if (now != last_) {
            last_ = now;
            ProcessMessages();
        }
    }

private:
    std::time_t last_ = std::time(nullptr);
};

// A reparse point: a junction, a symbolic link, a mount point. Removing it removes only the
// link (RemoveDirectory for one standing where a folder would be, DeleteFile otherwise).
bool RemoveLink(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
    return DeleteFileW(path.c_str()) != 0;
}

bool DeleteTreeForGood(const std::wstring& received, SecondPump& pump) {
    if (const auto& status = Callbacks().status) status("Effacement de: " + Narrow(received));
    std::wstring folder = WithTrailingSeparatorW(received);
    WIN32_FIND_DATAW found;
    UniqueFind find(FindFirstFileW((folder + L"*.*").c_str(), &found));
    if (!find) return false;
    do {
        std::wstring name = found.cFileName;
        std::wstring full = folder + name;
        DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveLink(full, attributes);
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (attributes != FILE_ATTRIBUTE_ARCHIVE) SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_ARCHIVE);
            DeleteFileW(full.c_str());
        } else if (name != L"." && name != L"..") {
            DeleteTreeForGood(full, pump);
        }
        pump.Tick();
    } while (FindNextFileW(find.get(), &found));
    find.reset();
    return RemoveDirectoryW(WithoutTrailingSeparator(folder).c_str()) != 0;
}

}  // namespace

bool IsVolumeRoot(const std::string& folder) {
    std::wstring path = Widen(folder);
    if (IsRootByItsText(path)) return true;
    wchar_t volume[MAX_PATH * 4] = {};
    if (!GetVolumePathNameW(path.c_str(), volume, DWORD(std::size(volume)))) return false;
    return _wcsicmp(WithTrailingSeparatorW(volume).c_str(), WithTrailingSeparatorW(path).c_str()) == 0;
}

bool DeleteFolderTree(const std::string& path) {
    std::wstring wide = Widen(path);
    if (wide.empty() || IsVolumeRoot(path)) return false;
    if (UseRecycleBin()) {
        if (const auto& status = Callbacks().status) status("Effacement de: " + path);
        return SendToRecycleBin(Narrow(WithoutTrailingSeparator(wide)));
    }
    DWORD attributes = GetFileAttributesW(WithoutTrailingSeparator(wide).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (const auto& status = Callbacks().status) status("Effacement de: " + path);
        return RemoveLink(WithoutTrailingSeparator(wide), attributes);
    }
    SecondPump pump;
    return DeleteTreeForGood(wide, pump);
}

}  // namespace bv
