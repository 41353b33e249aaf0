/*
 * Carries a downloaded file from its check to its installation through one open handle, so the
 * bytes hashed are the bytes installed. The caller gets the handle from HoldDownload, compares
 * HeldFileDigestText and then calls InstallHeldFile, which renames the file over the target or,
 * for a target on another volume, goes through InstallHeldFileByCopy. Both reading passes rewind
 * first, so neither depends on where the other stopped. The handle stays the caller's to close.
 */
#include "updater/held_download.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "updater/md5/md5_api.h"
#include "updater/md5/md5_core.h"
#include "win/text.h"

namespace bv::updater {

namespace {

constexpr DWORD kReadChunk = 1 << 20;
constexpr int kTemporaryNameAttempts = 16;

bool RewindFile(HANDLE file) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != FALSE;
}

// Renames the open file `file` (opened with DELETE access) to `target`, replacing it.
bool RenameOpenFile(HANDLE file, const std::wstring& target) {
    // The name follows the struct in the same block, and its length is given in bytes: a target of
    // 20 characters gives 40.
    size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(nameBytes);
    std::copy(target.begin(), target.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(buffer.size())) != FALSE;
}

// Only marks the file; it disappears when its handles are closed, not during this call. The handle
// needs DELETE access.
void DeleteOpenFile(HANDLE file) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
}

bool CopyOpenFile(HANDLE from, HANDLE to) {
    if (!RewindFile(from)) return false;
    auto buffer = std::make_unique<char[]>(kReadChunk);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer.get(), kReadChunk, &got, nullptr)) return false;
        // Zero bytes read is the end of the file. The flush comes before the caller's rename, so
        // the old target is not replaced by data still waiting in the cache.
        if (got == 0) return FlushFileBuffers(to) != FALSE;
        DWORD written = 0;
        if (!WriteFile(to, buffer.get(), got, &written, nullptr) || written != got) return false;
    }
}

// A new file next to `target`, created here (so it takes the folder's access list), opened
// without any sharing.
UniqueFile CreateFileBeside(const std::wstring& target) {
    // CREATE_NEW refuses a name that exists, so a leftover file is not overwritten: process 420
    // tries .1a4-0.new, then .1a4-1.new, up to 16 names. Any other error ends the search.
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        wchar_t suffix[48];
        std::swprintf(suffix, 48, L".%lx-%d.new", static_cast<unsigned long>(GetCurrentProcessId()), attempt);
        UniqueFile file(CreateFileW((target + suffix).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return UniqueFile();
}

}  // namespace

// DELETE access is needed for the later rename or deletion. The open fails while another handle
// can write to the file, so the downloader must close its own first.
UniqueFile HoldDownload(const std::string& path) {
    return UniqueFile(CreateFileW(Widen(path).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

std::string HeldFileDigestText(HANDLE held) {
    Md5Context context;
    Md5Init(context);
    if (held && held != INVALID_HANDLE_VALUE && RewindFile(held)) {
        auto buffer = std::make_unique<char[]>(kReadChunk);
        DWORD got = 0;
        while (ReadFile(held, buffer.get(), kReadChunk, &got, nullptr) && got > 0) Md5Update(context, buffer.get(), got);
    }
    std::string text = DigestToHex(Md5Final(context));
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return text;
}

// The list must be empty, not null: a null list would give everyone full access.
bool TakeSecurityOfFolder(const std::string& path, SetSecurityFunction setSecurity) {
    // An empty list of its own, and no longer protected: the folder's inherited entries apply.
    ACL empty{};
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return false;
    std::wstring name = Widen(path);
    return setSecurity(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                       nullptr, nullptr, &empty, nullptr) == ERROR_SUCCESS;
}

bool InstallHeldFileByCopy(HANDLE held, const std::string& target) {
    std::wstring targetPath = Widen(target);
    UniqueFile copy = CreateFileBeside(targetPath);
    if (!copy) return false;
    // On failure only the temporary copy goes; the old target and the download keep their
    // contents.
    if (!CopyOpenFile(held, copy.get()) || !RenameOpenFile(copy.get(), targetPath)) {
        DeleteOpenFile(copy.get());
        return false;
    }
    DeleteOpenFile(held);  // the download, once the new file is in place
    return true;
}

bool InstallHeldFile(HANDLE held, const std::string& target, SetSecurityFunction setSecurity) {
    if (RenameOpenFile(held, Widen(target))) {
        // Not fatal: the file then keeps the download folder's list, Administrators and SYSTEM only.
        TakeSecurityOfFolder(target, setSecurity);
        return true;
    }
    // Only a target on another volume leads to a copy; other failures, such as a target in use, go
    // back to the caller.
    if (GetLastError() == ERROR_NOT_SAME_DEVICE) return InstallHeldFileByCopy(held, target);
    return false;
}

}  // namespace bv::updater
