#include "win/program_path.h"
#include "win/text.h"

#include <windows.h>

namespace bv {

std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return Narrow(path);
        }
        path.resize(path.size() * 2);  // truncated: a long path, try a larger buffer
    }
}

}  // namespace bv
