#pragma once
// File names the updater derives from its own path.
#include <string>

namespace bv::updater {

// Full path of this program file, UTF-8.
std::string OwnProgramPath();

// `path` with the extension of its file name replaced by `extension` (".ini", "_tmp.exe"),
// or `extension` appended when the name has none.
std::string ChangeExtension(const std::string& path, const std::string& extension);

// The file-name part of `path`, extension included.
std::string FileNamePart(const std::string& path);

// The folder part of `path`, with its trailing separator; empty when there is none.
std::string FolderPart(const std::string& path);

bool FileExists(const std::string& path);
bool DeleteFileUtf8(const std::string& path);

}  // namespace bv::updater
