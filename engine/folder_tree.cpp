#include "engine/folder_tree.h"

#include <windows.h>

#include <ctime>

#include "base/path_meaning.h"
#include "engine/engine_msg.h"
#include "engine/recycle_bin.h"
#include "win/long_path.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/text.h"
#include "zip/tree_walk.h"

namespace bv {

namespace {

// "C:", "C:\", "\\server\share", "\\server\share\" and their "\\?\" forms, before any meaning
// is worked out: "C:" alone names the current folder of drive C, which may be its root.
bool IsRootByItsText(std::string path) {
    for (auto& c : path)
        if (c == '/') c = '\\';
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) path = "\\\\" + path.substr(8);
    else if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) path = path.substr(4);
    while (path.size() > 1 && path.back() == '\\') path.pop_back();
    if (path.size() == 2 && path[1] == ':') return true;
    if (path.size() <= 1) return true;  // "\" is the root of the current drive
    if (path.rfind("\\\\", 0) == 0) {
        size_t serverEnd = path.find('\\', 2);
        if (serverEnd == std::string::npos) return true;  // "\\server" alone
        return path.find('\\', serverEnd + 1) == std::string::npos;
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
bool RemoveLink(const std::wstring& longPath, bool standsForFolder) {
    DWORD attributes = GetFileAttributesW(longPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(longPath.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (standsForFolder) return RemoveDirectoryW(longPath.c_str()) != 0;
    return DeleteFileW(longPath.c_str()) != 0;
}

bool RemoveFileForGood(const std::wstring& longPath, std::uint32_t attributes) {
    if (attributes != FILE_ATTRIBUTE_ARCHIVE) SetFileAttributesW(longPath.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    return DeleteFileW(longPath.c_str()) != 0;
}

bool Exists(const std::wstring& longPath) { return GetFileAttributesW(longPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

void DeleteTreeForGood(const std::string& folder, const RunEvents& events, TreeDeletion& deletion) {
    SecondPump pump;
    bool listed = zip::ForEachFile(folder, [&](const zip::WalkItem& item) {
        std::wstring longPath = LongPathForm(item.path);
        switch (item.kind) {
            case zip::WalkKind::File:
                if (!RemoveFileForGood(longPath, item.attributes)) deletion.notRemoved.push_back(item.path);
                break;
            case zip::WalkKind::Link:
                if (!RemoveLink(longPath, item.linkToFolder)) deletion.notRemoved.push_back(item.path);
                break;
            case zip::WalkKind::Other:
                if (!DeleteFileW(longPath.c_str())) deletion.notRemoved.push_back(item.path);
                break;
            case zip::WalkKind::FolderEnd:
                events.Status(LoadMsg(IDS_STATUS_DELETING) + item.path);
                // A folder left because something inside it stayed is not named again.
                if (!RemoveDirectoryW(longPath.c_str()) && GetLastError() != ERROR_DIR_NOT_EMPTY)
                    deletion.notRemoved.push_back(item.path);
                break;
            case zip::WalkKind::FolderError:
                deletion.notRemoved.push_back(item.path);
                break;
        }
        pump.Tick();
        return true;
    });
    std::wstring longFolder = LongPathForm(folder);
    if (!listed) {
        if (Exists(longFolder)) deletion.notRemoved.push_back(folder);
        deletion.gone = !Exists(longFolder);
        return;
    }
    if (!RemoveDirectoryW(longFolder.c_str()) && deletion.notRemoved.empty() && Exists(longFolder))
        deletion.notRemoved.push_back(folder);
    deletion.gone = !Exists(longFolder);
}

}  // namespace

bool IsVolumeRoot(const std::string& folder) {
    if (IsRootByItsText(folder)) return true;
    auto meaning = AbsoluteFolderMeaning(folder);
    if (!meaning) return false;
    if (IsRootMeaning(*meaning)) return true;
    std::wstring path = Widen(*meaning) + L"\\";
    wchar_t volume[MAX_PATH * 4] = {};
    if (!GetVolumePathNameW(path.c_str(), volume, DWORD(std::size(volume)))) return false;
    std::wstring found = volume;
    if (found.empty() || found.back() != L'\\') found += L'\\';
    return _wcsicmp(found.c_str(), path.c_str()) == 0;
}

TreeDeletion DeleteFolderTree(const std::string& path, const RunEvents& events) {
    TreeDeletion deletion;
    auto meaning = AbsoluteFolderMeaning(path);
    if (!meaning || IsVolumeRoot(path) || IsVolumeRoot(*meaning)) return deletion;
    events.Status(LoadMsg(IDS_STATUS_DELETING) + path);
    std::wstring longFolder = LongPathForm(*meaning);
    DWORD attributes = GetFileAttributesW(longFolder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return deletion;  // nothing there: nothing removed
    // A drive without a recycle bin would have the shell delete for good without a word: then
    // the tree is deleted for good here, as the caller was told.
    if (UseRecycleBin() && HasRecycleBin(*meaning)) {
        if (!SendToRecycleBin(*meaning) && Exists(longFolder)) deletion.notRemoved.push_back(*meaning);
        deletion.gone = !Exists(longFolder);
        return deletion;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!RemoveLink(longFolder, attributes & FILE_ATTRIBUTE_DIRECTORY)) deletion.notRemoved.push_back(*meaning);
        deletion.gone = !Exists(longFolder);
        return deletion;
    }
    DeleteTreeForGood(*meaning, events, deletion);
    return deletion;
}

}  // namespace bv
