#pragma once
// The driver's line protocol: one request per line, fields separated by tabs; inside a field a
// backslash escapes the next character (t: tab, n: line feed, r: carriage return, else itself).
// One JSON object per answer line.
#include <optional>
#include <string>
#include <vector>

namespace bvdrive {

std::vector<std::string> SplitRequest(const std::string& line);

// Reads one line from standard input (without its end); nothing at end of input.
std::optional<std::string> ReadRequestLine();
void WriteAnswerLine(const std::string& json);

}  // namespace bvdrive
