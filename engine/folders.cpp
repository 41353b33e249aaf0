/*
 * Finds the program, system and work folders. The first two throw std::runtime_error when no path
 * can be had; the work folder falls back to the program folder, so it can throw too.
 */
#include "engine/folders.h"
#include "engine/path_checks.h"
#include "win/program_path.h"
#include "win/text.h"

#include <stdexcept>

namespace bv {

std::string GetProgramFolder() {
    std::string path = ProgramPath();
    if (path.empty()) throw std::runtime_error("GetModuleFileName: " + ErrorText(GetLastError()));
    size_t slash = path.find_last_of("\\/");
    return WithTrailingSeparator(path.substr(0, slash == std::string::npos ? 0 : slash));
}

std::string GetSystemFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    UINT n = GetSystemDirectoryW(buffer.data(), UINT(buffer.size()));
    if (n >= buffer.size()) {  // the size needed, terminator included
        buffer.resize(n);
        n = GetSystemDirectoryW(buffer.data(), UINT(buffer.size()));
    }
    // On success n leaves out the terminator, so n still at or above the buffer size means the
    // path did not fit.
    if (n == 0 || n >= buffer.size()) throw std::runtime_error("GetSystemDirectory: " + ErrorText(GetLastError()));
    buffer.resize(n);
    return WithTrailingSeparator(Narrow(buffer));
}

std::string GetWorkFolder() {
    // Without a buffer the call returns the size with the terminator: C:\T gives 5, the second
    // call gives 4, and the resize drops the terminator.
    DWORD n = GetEnvironmentVariableW(L"TEMP", nullptr, 0);
    std::wstring temp;
    if (n > 0) {
        temp.resize(n);
        n = GetEnvironmentVariableW(L"TEMP", temp.data(), n);
        // A value that grew between the two calls no longer fits and is treated as unset.
        temp.resize(n < temp.size() ? n : 0);
    }
    // An empty TEMP would give "\", the current drive's root: that is not a folder named by TEMP.
    if (!temp.empty()) {
        std::string folder = WithTrailingSeparator(Narrow(temp));
        if (DirectoryExists(folder)) return folder;
    }
    return GetProgramFolder();
}

}  // namespace bv
