// Test helper. With the argument "hold": holds the mutex "Brimvault" the way the running main
// program does, until a line arrives on standard input; prints "held" once it owns it.
// It also serves as the "new release" in the updater's end-to-end test: every start leaves
// <own path>.started behind, so the test can see that the updater restarted it; started
// without arguments it ends at once.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t own[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH * 4);
    if (n > 0 && n < MAX_PATH * 4 - 16) {
        std::wstring marker = std::wstring(own, n) + L".started";
        HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    if (argc < 2 || std::wstring(argv[1]) != L"hold") return 0;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Brimvault");
    if (!mutex) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) line[0] = 0;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
