#pragma once
// Command-line arguments for child processes, written so that the child's C runtime (and
// CommandLineToArgvW) reads back exactly the text given.
#include <string>

namespace bv {

// The text between double quotes: backslashes before a quote are doubled and the quote
// escaped, backslashes at the end doubled before the closing quote. Always quoted.
std::string QuoteArgument(const std::string& text);

}  // namespace bv
