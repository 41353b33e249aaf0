/*
 * Tests for folders, makes paths absolute and creates folder chains through the wide Win32 calls,
 * with Widen and Narrow converting the text on the way in and out. ForceDirectories calls itself
 * for the parent first, and DirectoryExists ends that climb at the first folder already there.
 */
#include "engine/path_checks.h"
#include "win/text.h"

namespace bv {

namespace {
DWORD AttributesOf(const std::string& path) {
    if (path.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(Widen(path).c_str());
}
}  // namespace

bool DirectoryExists(const std::string& path) {
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FullPathOf(const std::string& path) {
    if (path.empty()) return {};
    const std::wstring wide = Widen(path);
    // Without a buffer the call returns the size with its terminator; the second returns the
    // length without it, so a good result is below needed.
    DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return Narrow(full);
}

bool ForceDirectories(const std::string& folder) {
    std::wstring path = Widen(folder);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.empty()) return false;
    if (DirectoryExists(Narrow(path))) return true;
    // For "C:\a\b" the separator at 4 sends "C:\a" up first; there the one at 2 follows a colon,
    // so the climb stops.
    size_t parent = path.find_last_of(L"\\/");
    // Stop at a drive ("C:") or the start of a share ("\\server").
    if (parent != std::wstring::npos && parent > 0 && path[parent - 1] != L':' && path[parent - 1] != L'\\')
        ForceDirectories(Narrow(path.substr(0, parent)));
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace bv
