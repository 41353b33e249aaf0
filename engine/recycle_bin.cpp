#include "engine/recycle_bin.h"

#include <windows.h>
#include <shellapi.h>

#include "win/text.h"

namespace bv {

namespace {
bool useRecycleBin = true;
}

void SetUseRecycleBin(bool use) { useRecycleBin = use; }
bool UseRecycleBin() { return useRecycleBin; }

std::string VolumeRootOf(const std::string& path) {
    if (path.empty()) return {};
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(Widen(path).c_str(), root, MAX_PATH)) return {};
    return Narrow(root);
}

bool DriveHasRecycleBin(unsigned driveType, bool binQueried) {
    // Removable, remote, CD-ROM, RAM disk, unknown or no such root: no recycle bin.
    return driveType == DRIVE_FIXED && binQueried;
}

bool HasRecycleBin(const std::string& path) {
    const std::string root = VolumeRootOf(path);
    if (root.empty()) return false;
    const std::wstring wideRoot = Widen(root);
    const UINT driveType = GetDriveTypeW(wideRoot.c_str());
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    const bool queried = driveType == DRIVE_FIXED && SUCCEEDED(SHQueryRecycleBinW(wideRoot.c_str(), &bin));
    return DriveHasRecycleBin(driveType, queried);
}

bool SendToRecycleBin(const std::string& path) {
    if (path.empty()) return false;  // an empty list would mean nothing, or the current folder
    // The shell takes a list of names, each ended by a zero, the list by one more.
    std::wstring from = Widen(path);
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.pTo = nullptr;
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
    return SHFileOperationW(&operation) == 0;
}

}  // namespace bv
