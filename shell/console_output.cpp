/*
 * Picks one target for the whole run at the first line written, then gives each line the encoding
 * that target takes.
 */
#include "shell/console_output.h"

#include <windows.h>

#include "win/text.h"

namespace bv {

namespace {

HANDLE OutputHandle() {
    static HANDLE output = [] {
        HANDLE inherited = GetStdHandle(STD_OUTPUT_HANDLE);
        // A handle can be present yet lead nowhere; GetFileType weeds that out, so the parent's
        // console is tried next.
        if (inherited && inherited != INVALID_HANDLE_VALUE && GetFileType(inherited) != FILE_TYPE_UNKNOWN) return inherited;
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return output;
}

}  // namespace

void WriteOutputLine(const std::string& text) {
    HANDLE output = OutputHandle();
    if (output == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0, written = 0;
    // GetConsoleMode succeeds only on a console, which is how a file or pipe is told apart.
    if (GetConsoleMode(output, &mode)) {
        std::wstring wide = Widen(text) + L"\r\n";
        WriteConsoleW(output, wide.data(), DWORD(wide.size()), &written, nullptr);
    } else {
        std::string bytes = text + "\r\n";
        WriteFile(output, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }
}

}  // namespace bv
