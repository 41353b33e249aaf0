// Test helper. With the argument "hold": holds the mutex "Brimvault" the way the running main
// program does, until a line arrives on standard input; prints "held" once it owns it.
// With "hold-file <path>": holds the file open the way a running program holds its own file
// (reading shared, no delete sharing), until a line arrives; prints "held".
// With "tamper <path>": tries to change the file the ways another program of the user would
// (write, truncate, rename away, replace, delete) and prints one line per way: "<way> done" or
// "<way> refused".
// It also serves as the "new release" in the updater's end-to-end test: every start leaves
// <own path>.started behind, so the test can see that the updater restarted it; started
// without arguments it ends at once.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void Report(const char* way, bool done) {
    std::printf("%s %s\n", way, done ? "done" : "refused");
    std::fflush(stdout);
}

bool OpenAndClose(const std::wstring& path, DWORD disposition) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, disposition, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

int Tamper(const std::wstring& path) {
    Report("write", OpenAndClose(path, OPEN_EXISTING));
    Report("truncate", OpenAndClose(path, TRUNCATE_EXISTING));
    Report("rename", MoveFileExW(path.c_str(), (path + L".away").c_str(), 0) != FALSE);
    std::wstring other = path + L".other";
    HANDLE file = CreateFileW(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, "planted", 7, &written, nullptr);
        CloseHandle(file);
    }
    Report("replace", MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE);
    DeleteFileW(other.c_str());
    Report("delete", DeleteFileW(path.c_str()) != FALSE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t own[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH * 4);
    if (n > 0 && n < MAX_PATH * 4 - 16) {
        std::wstring marker = std::wstring(own, n) + L".started";
        HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    if (argc >= 3 && std::wstring(argv[1]) == L"tamper") return Tamper(argv[2]);
    if (argc >= 3 && std::wstring(argv[1]) == L"hold-file") {
        HANDLE file = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        std::printf("held\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) line[0] = 0;
        CloseHandle(file);
        return 0;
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
