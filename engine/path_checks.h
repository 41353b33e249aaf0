#pragma once
// Existence tests for files and folders, and the trailing separator rule for folder paths.
#include <string>

#include "base/file_io.h"  // FileExists: a file, not a folder

namespace bv {

bool DirectoryExists(const std::string& path);  // a folder
// Creates the folder with any missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& folder);
// The path with one "\" at its end (unchanged when it already ends with "\" or "/").
std::string WithTrailingSeparator(std::string path);

}  // namespace bv
