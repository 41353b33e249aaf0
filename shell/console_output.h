#pragma once
// Text for the caller of a command-line run: its redirected standard output when there is one,
// else the console of the parent process (the program stays a GUI program), else nowhere.
#include <string>

namespace bv {

// Writes `text` and a line end (UTF-8 to a file or pipe, UTF-16 to a console).
void WriteOutputLine(const std::string& text);

}  // namespace bv
