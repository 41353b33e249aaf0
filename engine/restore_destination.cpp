#include "engine/restore_destination.h"

#include <windows.h>

#include "base/path_meaning.h"
#include "base/path_text.h"
#include "engine/folder_tree.h"
#include "engine/path_checks.h"
#include "win/long_path.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// The path the system resolves an existing folder to (links, substituted drives and mount
// points followed), or "" when it cannot say.
std::string FinalPathOf(const std::string& folder) {
    UniqueFile handle(CreateFileW(LongPathForm(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return {};
    std::wstring buffer(1024, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle.get(), buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetFinalPathNameByHandleW(handle.get(), buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return AbsoluteFolderMeaning(Narrow(buffer)).value_or(std::string());
}

bool Holds(const std::string& destination, const std::string& backupFolder) {
    if (backupFolder.empty()) return false;
    if (IsSameOrInsideMeaning(backupFolder, destination)) return true;
    std::string finalDestination = FinalPathOf(destination), finalBackups = FinalPathOf(backupFolder);
    return !finalDestination.empty() && !finalBackups.empty() && IsSameOrInsideMeaning(finalBackups, finalDestination);
}

}  // namespace

std::string AbsoluteFolderOf(const std::string& path) {
    if (auto meaning = AbsoluteFolderMeaning(path)) return *meaning;
    if (path.empty()) return {};
    std::wstring wide = Widen(path);
    DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return AbsoluteFolderMeaning(Narrow(full)).value_or(std::string());
}

Destination JudgeDestination(const std::string& text, const std::string& backupFolderText) {
    Destination destination;
    auto meaning = AbsoluteFolderMeaning(text);
    if (!meaning) return destination;
    destination.folder = IsRootMeaning(*meaning) ? *meaning : *meaning + "\\";
    if (IsVolumeRoot(*meaning)) destination.verdict = DestinationVerdict::VolumeRoot;
    else if (Holds(*meaning, AbsoluteFolderOf(backupFolderText))) destination.verdict = DestinationVerdict::HoldsBackups;
    else destination.verdict = DestinationVerdict::MayEmpty;
    return destination;
}

bool LiesWithin(const std::string& folder, const std::string& backupFolderText) {
    const std::string backups = AbsoluteFolderOf(backupFolderText);
    auto meaning = AbsoluteFolderMeaning(folder);
    if (backups.empty() || !meaning) return false;
    if (IsSameOrInsideMeaning(*meaning, backups)) return true;
    // The folder may not be made yet: its nearest level that exists is resolved.
    std::string level = *meaning;
    while (!DirectoryExists(level) && !IsRootMeaning(level)) {
        std::string parent = ExtractFileDir(level);
        if (parent.size() > 3 && parent.back() == '\\') parent.pop_back();
        if (parent.empty() || parent.size() >= level.size()) return false;
        level = parent;
    }
    std::string finalFolder = FinalPathOf(level), finalBackups = FinalPathOf(backups);
    return !finalFolder.empty() && !finalBackups.empty() && IsSameOrInsideMeaning(finalFolder, finalBackups);
}

bool FreeBytesFor(const std::string& folder, std::uint64_t& bytes) {
    std::string level = WithTrailingSeparator(folder);
    while (!DirectoryExists(level)) {
        std::string parent = ExtractFileDir(level.substr(0, level.size() - 1));
        if (parent.empty() || parent.size() >= level.size()) return false;
        level = parent;
    }
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(LongPathForm(level).c_str(), &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
}

}  // namespace bv
