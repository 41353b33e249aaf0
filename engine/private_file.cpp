/*
 * Makes a temporary folder that carries its own access list from the moment it exists, and clears
 * it away again in the destructor. The constructor turns the SDDL text into a descriptor and hands
 * that to CreateDirectoryW. An empty folder_ marks failure, for ok() and the destructor alike.
 */
#include "engine/private_file.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <vector>

#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// OPEN_EXISTING keeps a file that was never made from being created here.
void Wipe(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size)) return;
    std::vector<char> zeros(64 * 1024, 0);
    // 150000 bytes take three writes: 65536, 65536 and 18928. A write that moves nothing ends the
    // loop, which would otherwise never finish.
    for (long long left = size.QuadPart; left > 0;) {
        DWORD now = DWORD(std::min<long long>(left, static_cast<long long>(zeros.size()))), written = 0;
        if (!WriteFile(file.get(), zeros.data(), now, &written, nullptr) || written == 0) break;
        left -= written;
    }
    // Pushes the zeros out of the cache before the caller deletes the file.
    FlushFileBuffers(file.get());
}

}  // namespace

std::string PrivateFolderSddl() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD size = 0;
    // This call is meant to fail: it only fills in size for the buffer.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* sid = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) return {};
    std::string text = "D:P(A;OICI;FA;;;" + Narrow(sid) + ")";
    LocalFree(sid);
    return text;
}

PrivateTempFile::PrivateTempFile(const std::string& fileName) {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::string sddl = PrivateFolderSddl();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (length == 0 || length > MAX_PATH || sddl.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(Widen(sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        why_ = ErrorText(GetLastError());
        return;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // CreateDirectoryW refuses a name already taken, so the folder is a new one with this access
    // list. The attempt number changes the next name; an error other than a taken name ends the
    // tries.
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        std::wstring name = std::wstring(temp) + L"bvk" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount64() + attempt);
        if (CreateDirectoryW(name.c_str(), &attributes)) folder_ = Narrow(name);
        else if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    if (folder_.empty()) why_ = ErrorText(GetLastError());
    else path_ = folder_ + "\\" + fileName;
    LocalFree(descriptor);
}

PrivateTempFile::~PrivateTempFile() {
    if (folder_.empty()) return;
    Wipe(Widen(path_));
    // The file goes before the folder, since RemoveDirectoryW takes only an empty one.
    DeleteFileW(Widen(path_).c_str());
    RemoveDirectoryW(Widen(folder_).c_str());
}

}  // namespace bv
