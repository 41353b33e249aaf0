#pragma once
// Runs a program as a child process and waits for its end while the window stays responsive.
#include <string>

namespace bv {

// Result of RunAndWait when the program could not be started or was stopped at the time-out.
inline constexpr int kRunFailed = 9999;

// Runs `program` with `parameters` (already quoted as the program expects them) and returns
// its exit code. Hidden: no window and no standard input, output or error handles.
// timeoutMs > 0 ends the child after that many milliseconds of waiting and returns kRunFailed;
// 0 waits as long as it takes. Pending window messages are processed every 100 ms; a child that
// cannot be started is reported in a message box ("Erreur") and gives kRunFailed.
int RunAndWait(const std::string& program, const std::string& parameters, bool hidden, int timeoutMs);

}  // namespace bv
