#pragma once
// The folders the program works in. Every result ends with a path separator.
#include <string>

namespace bv {

// Folder of the running program file.
std::string GetProgramFolder();

// The Windows system folder, where the registry tool lives.
std::string GetSystemFolder();

// Where extracted files (skins, the updater) go: the folder named by TEMP when it exists,
// else the program's folder.
std::string GetWorkFolder();

}  // namespace bv
