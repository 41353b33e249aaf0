/*
 * Helpers for the restore tests: they turn folders named by environment variables into Windows
 * paths, inspect and remove files on disk, write set index files and record status lines. An unset
 * variable gives an empty path, which callers can test for.
 */
#include "engine/tests/restore_support.h"

#include <windows.h>

#include "engine/tests/scratch_folder.h"
#include "win/text.h"

namespace bv::test {

namespace {

std::string Variable(const wchar_t* name) {
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    // On success n leaves out the terminator; when the buffer is too small it is the size needed.
    // Unset, empty and too long all give an empty string.
    return n > 0 && n < 32768 ? Narrow(std::wstring(buffer, n)) : std::string();
}

}  // namespace

// Wine shows the Unix root as drive Z:, so /tmp/x becomes Z:\tmp\x\, ending with one separator.
std::string WindowsPathOfUnix(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    if (path.back() != '\\') path += '\\';
    return path;
}

std::string FixtureFolder() {
    std::string unixPath = Variable(L"BV_RESTORE_FIXTURE");
    return unixPath.empty() ? std::string() : WindowsPathOfUnix(unixPath);
}

std::string TrashFilesFolder() {
    // The build's wine-run gives every test program a data folder of its own, trash made; never
    // the user's.
    std::string data = Variable(L"XDG_DATA_HOME");
    return data.empty() ? std::string() : WindowsPathOfUnix(data) + "Trash\\files\\";
}

bool PathExists(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveTree(const std::string& path) {
    std::wstring wide = Widen(path);
    while (!wide.empty() && wide.back() == L'\\') wide.pop_back();
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(wide.c_str());
        return;
    }
    // A link to a folder is removed as a link; its target's contents are left alone.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((wide + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                // Following ".." would climb out of the tree being removed.
                if (name != L"." && name != L"..") RemoveTree(Narrow(wide + L"\\" + name));
            } while (FindNextFileW(find, &found));
            // An open search can keep the folder from being removed below.
            FindClose(find);
        }
    }
    RemoveDirectoryW(wide.c_str());
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would make a missing
    // path a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void WriteIndexFile(const std::string& path, const std::vector<std::string>& dirs, const std::vector<std::string>& keys,
                    const std::string& name, const std::string& date) {
    std::string text;
    if (!dirs.empty()) {
        text += "[Dirs]\r\n";
        for (const auto& line : dirs) text += line + "\r\n";
        text += "\r\n";
    }
    if (!keys.empty()) {
        text += "[Keys]\r\n";
        for (const auto& line : keys) text += line + "\r\n";
        text += "\r\n";
    }
    text += "[General]\r\nName=" + name + "\r\nDate=" + date + "\r\n\r\n";
    WriteFileBytes(path, text);
}

std::function<void(const std::string& text)> StatusLog::Sink() {
    // Captures this, so the log must outlive the returned function. The line is stored before
    // onLine runs, so Contains already finds it there.
    return [this](const std::string& text) {
        lines_.push_back(text);
        if (onLine) onLine(text);
    };
}

bool StatusLog::Contains(const std::string& prefix) const {
    for (const auto& line : lines_)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace bv::test
