/*
 * Converts between UTF-8 and UTF-16 and fetches window and system error texts as UTF-8. Both
 * conversions call the system twice, first for the size and then for the data. ErrorText falls
 * back on the string table, whose LoadMsg in turn uses Narrow.
 */
#include "win/text.h"
#include "win/string_table.h"
#include "win/win_msg.h"

namespace bv {

std::wstring Widen(std::string_view utf8) {
    // The system call rejects a length of 0, so an empty text is answered here.
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string WindowText(HWND window) {
    int n = GetWindowTextLengthW(window);
    // One more than the length, for the null that GetWindowTextW writes; the resize below removes
    // it.
    std::wstring text(size_t(n > 0 ? n : 0) + 1, L'\0');
    n = GetWindowTextW(window, text.data(), int(text.size()));
    text.resize(size_t(n > 0 ? n : 0));
    return Narrow(text);
}

std::string ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // IGNORE_INSERTS leaves placeholders such as %1 in the message alone, since no arguments are
    // passed for them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n && buffer) {
        text = Narrow(std::wstring_view(buffer, n));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    }
    // FormatMessageW allocated this buffer, so it goes back through LocalFree once the text is
    // copied.
    if (buffer) LocalFree(buffer);
    // Reached when the system has no message for the code; the number itself is shown instead.
    if (text.empty()) text = FormatMsg(LoadMsg(IDS_SYSTEM_ERROR_CODE), {std::to_string(code)});
    return text;
}

}  // namespace bv
