#pragma once
// The small window that asks for a password: a line that says why, the password (twice for a
// new one), and, after an answer that does not do, what was wrong with it; OK and Cancel.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace bv {

struct PasswordQuestion {
    std::string why;
    // A new password (one that will encrypt a backup): typed twice, and the two must match.
    bool twice = false;
    // For an existing password: whether the answer is the right one. A wrong one is said in the
    // window, which asks again; the window stays until a right one or Cancel.
    std::function<bool(const std::string&)> fits;
};

// The password typed; none on Cancel.
std::optional<std::string> AskPassword(HWND owner, const PasswordQuestion& question);

}  // namespace bv
