#pragma once
// The long-path form of a path for the W functions: "\\?\C:\..." or "\\?\UNC\server\share\...",
// so paths past 260 characters can be opened, listed and removed.
#include <string>
#include <string_view>

namespace bv {

// Full path of `utf8` (relative paths against the current folder, "/" read as "\") with the
// long-path prefix. A path that has the prefix already, and a "\\.\" device path, are kept.
std::wstring LongPathForm(std::string_view utf8);

}  // namespace bv
