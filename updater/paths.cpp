/*
 * Splits and rewrites Windows paths held as UTF-8, and wraps two file calls by widening the path
 * first. Searching bytewise for separators and dots works because UTF-8 never uses ASCII bytes
 * inside a longer character.
 */
#include "updater/paths.h"

#include <windows.h>

#include <vector>

#include "win/text.h"
#include "win/program_path.h"

namespace bv::updater {

std::string OwnProgramPath() { return ProgramPath(); }

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    size_t nameStart = path.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: "C:\a.b\prog" with ".ini" becomes
    // "C:\a.b\prog.ini", not "C:\a.ini".
    if (dot == std::string::npos || dot < nameStart) return path + extension;
    return path.substr(0, dot) + extension;
}

std::string FileNamePart(const std::string& path) {
    size_t nameStart = path.find_last_of("\\/:");
    return nameStart == std::string::npos ? path : path.substr(nameStart + 1);
}

std::string FolderPart(const std::string& path) {
    size_t nameStart = path.find_last_of("\\/:");
    return nameStart == std::string::npos ? std::string() : path.substr(0, nameStart + 1);
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    // A folder has attributes too, so it must be ruled out explicitly.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFileUtf8(const std::string& path) { return DeleteFileW(Widen(path).c_str()) != FALSE; }

}  // namespace bv::updater
