#pragma once
// Runs a program as a child process and waits for its end while the window stays responsive.
#include <string>

namespace bv {

// Result of RunAndWait when the program could not be started or was stopped at the time-out.
inline constexpr int kRunFailed = 9999;

// Runs `program` with `parameters` (already quoted as the program expects them) and returns
// its exit code. Hidden: no window and no standard input, output or error handles.
// timeoutMs > 0 ends the child after that many milliseconds of waiting and returns kRunFailed;
// 0 waits as long as it takes. Pending messages of the calling thread are processed every
// 100 ms (nothing happens there on a worker thread without windows). A child that cannot be
// started gives kRunFailed and, when `failure` is given, the message that says so there;
// nothing is shown.
int RunAndWait(const std::string& program, const std::string& parameters, bool hidden, int timeoutMs,
               std::string* failure = nullptr);

}  // namespace bv
