/*
 * Gives a test its own folder under the temporary folder and reads or writes whole files as bytes.
 * The constructor clears and creates the folder, and the destructor removes it through the same
 * RemoveTree. Paths are wide inside and narrow for callers, and folder paths keep their final
 * backslash because names are appended directly.
 */
#include "engine/tests/scratch_folder.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <atomic>
#include <stdexcept>

namespace bv::test {

namespace {

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &found));
    if (find) {
        do {
            std::wstring name = found.cFileName;
            // Following "." would recurse into the same folder without end, and ".." would delete
            // the parent's content.
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + name;
            // DeleteFileW refuses read-only files, so the attributes are reset first.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full + L"\\");
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find.get(), &found));
    }
    // An open search handle would keep the folder from being removed.
    find.reset();
    RemoveDirectoryW(folder.c_str());
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& leaf) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running together, the counter the folders within one:
    // "bv engine test 4321-1\", then "4321-2\".
    std::wstring folder = TempFolder() + Widen(leaf) + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(++counter) + L"\\";
    RemoveTree(folder);
    if (!CreateDirectoryW(folder.c_str(), nullptr)) throw std::runtime_error("cannot create " + Narrow(folder));
    path_ = Narrow(folder);
}

ScratchFolder::~ScratchFolder() { RemoveTree(Widen(path_)); }

std::string ReadFileBytes(const std::string& path) {
    UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) throw std::runtime_error("cannot open " + path);
    std::string bytes;
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) throw std::runtime_error("cannot create " + path);
    DWORD n = 0;
    WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &n, nullptr);
}

}  // namespace bv::test
