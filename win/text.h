#pragma once
// UTF-8 inside, UTF-16 at the Win32 edge; the ANSI code page only where a file format fixes it.
#include <windows.h>
#include <string>
#include <string_view>

namespace bv {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The text of a window or control.
std::string WindowText(HWND window);

// Text of a Win32 error code (from GetLastError, saved at once by the caller).
std::string ErrorText(DWORD code);

}  // namespace bv
