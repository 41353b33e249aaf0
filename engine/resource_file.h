#pragma once
// Writes one of the program file's raw-data (RCDATA) resources to a file.
#include <windows.h>

#include <string>

namespace bv {

// Replaces the file at `path` with the resource `name` (matched without regard to case).
// Returns false when an existing file cannot be removed (in use or protected), or when no
// file is there afterwards. Throws std::runtime_error when the resource is missing or the
// file cannot be created or written; a partly written file is removed first.
bool ExtractResourceToFile(const std::string& name, const std::string& path);

// The same with a resource of `module` (a loaded language module, say); nullptr is the program.
bool ExtractResourceToFile(HMODULE module, const std::string& name, const std::string& path);

}  // namespace bv
