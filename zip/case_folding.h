#pragma once
// Names compared as a case-insensitive file system compares them: every letter folded to one
// case by Unicode's simple case folding (one code point for one), so "Été.txt" and "été.TXT"
// are the same name. Portable: the table is built in, no locale is asked.
#include <string>
#include <string_view>

namespace bv::zip {

// `utf8` with every code point folded; bytes that are not well-formed UTF-8 are kept as they are.
std::string CaseFolded(std::string_view utf8);

}  // namespace bv::zip
