// A small console program that the tests start as a child process.
//   exit N              ends with exit code N
//   sleep MS N          sleeps MS milliseconds, then ends with N
//   args FILE ...       writes the arguments after FILE to FILE, as the C runtime and
//                       CommandLineToArgvW read them, and ends with their count
//   handles FILE        writes what the child got as standard handles and window state
//   lock FILE MS        holds FILE open without sharing for MS milliseconds (ends with 0, or 1
//                       when it cannot be opened)
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void WriteUtf8(const wchar_t* path, const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Arguments separated by "\n--\n": one block as the C runtime reads them, then "\n==\n",
// then the same as CommandLineToArgvW reads them.
int WriteArgs(int argc, wchar_t** argv) {
    std::wstring text;
    for (int i = 3; i < argc; ++i) text += std::wstring(argv[i]) + L"\n--\n";
    text += L"\n==\n";
    int count = 0;
    wchar_t** shellArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 3; shellArgs && i < count; ++i) text += std::wstring(shellArgs[i]) + L"\n--\n";
    LocalFree(shellArgs);
    WriteUtf8(argv[2], text);
    return argc - 3;
}

int WriteHandles(const wchar_t* path) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    auto present = [](DWORD which) {
        HANDLE h = GetStdHandle(which);
        return (h == nullptr || h == INVALID_HANDLE_VALUE) ? L"none" : L"some";
    };
    wchar_t text[200];
    swprintf(text, 200, L"in=%ls out=%ls err=%ls showflag=%d show=%d", present(STD_INPUT_HANDLE),
             present(STD_OUTPUT_HANDLE), present(STD_ERROR_HANDLE),
             (startup.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0, int(startup.wShowWindow));
    WriteUtf8(path, text);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 100;
    std::wstring command = argv[1];
    if (command == L"exit" && argc >= 3) return _wtoi(argv[2]);
    if (command == L"sleep" && argc >= 4) {
        Sleep(DWORD(_wtoi(argv[2])));
        return _wtoi(argv[3]);
    }
    if (command == L"args" && argc >= 3) return WriteArgs(argc, argv);
    if (command == L"handles" && argc >= 3) return WriteHandles(argv[2]);
    if (command == L"lock" && argc >= 4) {
        HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        Sleep(DWORD(_wtoi(argv[3])));
        CloseHandle(file);
        return 0;
    }
    return 101;
}
