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
