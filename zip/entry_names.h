#pragma once
// Rules for the names inside an archive: which extensions are stored, and which entry
// names are safe to write below a base folder.
#include <optional>
#include <string>
#include <string_view>

namespace bv::zip {

// The relative path ('/' between levels) under which an entry may be written below the base
// folder, or nullopt when the name could land anywhere else or cannot be a file name:
// absolute paths, drive letters and streams (':'), "..", backslashes, empty levels, control
// characters, device names (CON, NUL, COM1...) and levels ending in a dot or a blank.
std::optional<std::string> SafeRelativePath(std::string_view entryName);

}  // namespace bv::zip
