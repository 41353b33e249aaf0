#pragma once
// The words that say why an exclusion pattern is refused, shared by the window, the command
// line and the set's log.
#include <string>

#include "base/exclude_patterns.h"

namespace bv {

// "The exclusion pattern "x" is refused: why." from the string table.
std::string RefusedPatternText(const std::string& pattern, PatternFault fault);

}  // namespace bv
