#pragma once
// Path texts, handled as text: "\" and "/" both separate folders.
#include <string>
#include <string_view>

namespace bv {

bool IsPathSeparator(char c);

// `path` with "\" appended unless it ends with a separator. An empty text stays empty: a
// folder left blank must not turn into the root of the current drive.
std::string WithTrailingSeparator(std::string_view path);

// `path` with the extension of its last component (from its last ".") replaced by
// `extension` (given with its dot), or with `extension` appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The folder part of `path` including its final separator ("" when there is none).
std::string ExtractFileDir(std::string_view path);

// The last component of `path`.
std::string ExtractFileName(std::string_view path);

}  // namespace bv
