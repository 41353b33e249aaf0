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

// True only when the system says the path is not there (not when it cannot look).
bool IsMissing(const std::string& path) {
    if (GetFileAttributesW(LongPathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

enum class Holding { No, Yes, Unknown };

// Whether emptying `destination` could remove the set kept in `backupFolder` (both absolute
// forms): by their spellings first, then by what the system resolves them to. Unknown when the
// set's folder is not known or either one that exists cannot be resolved.
Holding HoldsSet(const std::string& destination, const std::string& backupFolder) {
    if (backupFolder.empty()) return Holding::Unknown;
    if (IsSameOrInsideMeaning(backupFolder, destination)) return Holding::Yes;
    // A destination that is not there yet holds nothing to empty.
    if (IsMissing(destination)) return Holding::No;
    std::string finalDestination = FinalPathOf(destination), finalBackups = FinalPathOf(backupFolder);
    if (finalDestination.empty() || finalBackups.empty()) return Holding::Unknown;
    return IsSameOrInsideMeaning(finalBackups, finalDestination) ? Holding::Yes : Holding::No;
}

}  // namespace

std::string AbsoluteFolderOf(const std::string& path) {
    if (auto meaning = AbsoluteFolderMeaning(path)) return *meaning;
    return AbsoluteFolderMeaning(FullPathOf(path)).value_or(std::string());
}

Destination JudgeDestination(const std::string& text, const std::string& backupFolderText) {
    Destination destination;
    auto meaning = AbsoluteFolderMeaning(text);
    if (!meaning) return destination;
    destination.folder = IsRootMeaning(*meaning) ? *meaning : *meaning + "\\";
    if (IsVolumeRoot(*meaning)) {
        destination.verdict = DestinationVerdict::VolumeRoot;
        return destination;
    }
    switch (HoldsSet(*meaning, AbsoluteFolderOf(backupFolderText))) {
    case Holding::No: destination.verdict = DestinationVerdict::MayEmpty; break;
    case Holding::Yes: destination.verdict = DestinationVerdict::HoldsBackups; break;
    case Holding::Unknown: destination.verdict = DestinationVerdict::Undecided; break;
    }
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
