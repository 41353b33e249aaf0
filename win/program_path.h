#pragma once
// The running program's own file, the one place that asks the system for it.
#include <string>

namespace bv {

// Full path of the running program file (UTF-8, long paths included); empty when the system
// cannot say.
std::string ProgramPath();

}  // namespace bv
