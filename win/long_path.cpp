/*
 * Turns a path into the prefixed form that Windows takes literally. The prefix switches off the
 * handling of "/", "." and "..", so the path is made full first.
 */
#include "win/long_path.h"

#include "win/text.h"

namespace bv {

std::wstring LongPathForm(std::string_view utf8) {
    std::wstring wide = Widen(utf8);
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    for (auto& c : wide)
        if (c == L'/') c = L'\\';
    // With no buffer the call returns the size including the final null; the second call returns
    // the length without it.
    DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return wide;
    full.resize(length);
    if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // device paths stay as they are
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace bv
