#pragma once
// The one rule by which names are compared without regard to case, as a case-insensitive file
// system compares them: every letter folded by Unicode's simple case folding (one code point
// for one), so "Été.txt" and "été.TXT" are one name, the long s "ſ" and the Kelvin sign "K"
// fold to "s" and "k", and "ß" stays one letter (it is not "ss"). Portable: the table is built
// in, no locale is asked. Picks, the browse filter, exclusion patterns, the extractor and the
// check all compare names through it.
#include <string>
#include <string_view>

namespace bv {

// The code point folded (itself when it has no folding).
char32_t CaseFoldedCodePoint(char32_t c);

// `utf8` with every code point folded; bytes that are not well-formed UTF-8 are kept as they are.
std::string CaseFolded(std::string_view utf8);

}  // namespace bv
