#pragma once
// Existence tests for files and folders. The trailing separator rule for folder paths is
// WithTrailingSeparator (base/path_text.h), here for the engine's callers.
#include <string>

#include "base/file_io.h"    // FileExists: a file, not a folder
#include "base/path_text.h"  // WithTrailingSeparator

namespace bv {

bool DirectoryExists(const std::string& path);  // a folder
// The full form of a path against the current folder and drive (GetFullPathNameW): what a path
// given by the user means. "" for an empty path or one the system cannot make absolute.
std::string FullPathOf(const std::string& path);
// Creates the folder with any missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& folder);

}  // namespace bv
