#pragma once
// The commands the driver understands; each answers with one JSON value.
#include <string>
#include <vector>

namespace bvdrive {

// Runs one request (name and arguments); throws std::runtime_error with a message on failure.
std::string RunCommand(const std::vector<std::string>& request);

}  // namespace bvdrive
