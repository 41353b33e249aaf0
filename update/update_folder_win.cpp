/*
 * Makes the folders that updates are handed over in and clears away old ones.
 * MakeFreshUpdateFolder builds one security descriptor, creates or takes over the root with it,
 * then creates a randomly named sub-folder below; the descriptor is passed at creation, so a new
 * folder does not start out with access inherited from its parent. RemoveLeftoverUpdateFolders
 * finds the sub-folders by the same name prefix and hands each to RemoveUpdateFolder. Folder paths
 * passed between these functions end with a separator, because names are appended to them
 * directly.
 */
#include "update/update_folder_win.h"

#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

constexpr wchar_t kFolderPrefix[] = L"update-";
constexpr int kNameAttempts = 8;

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

// Stops at three characters so that a drive root such as "C:\" keeps its separator; "C:" alone
// would mean the current folder of that drive.
std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

std::vector<unsigned char> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = DWORD(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

// A new name for an update folder: "update-" and 32 hexadecimal digits of a fresh GUID.
std::wstring FreshFolderName() {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return {};
    wchar_t name[64];
    std::swprintf(name, 64, L"%ls%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", kFolderPrefix,
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return name;
}

// GetFileAttributesW describes a link itself, not its target, so a junction shows its reparse flag
// here and is refused.
bool IsRealFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void FreeLocal(PSECURITY_DESCRIPTOR descriptor) { LocalFree(descriptor); }
using UniqueLocalDescriptor = UniqueResource<PSECURITY_DESCRIPTOR, nullptr, FreeLocal>;

// An existing root may have been made by anyone: it is opened as it is (a link at its place is
// not followed), used only when trusted, and then gets the owner and the access list again,
// through the same handle.
bool SecureExistingFolder(const std::wstring& path, const FolderSecurity& security, ReadOwnerFunction readOwner) {
    // READ_CONTROL serves the owner query, WRITE_DAC and WRITE_OWNER the SetSecurityInfo call at
    // the end. Backup semantics are required to open a folder at all, and the reparse flag opens a
    // link itself, so that its attributes show it as one.
    UniqueFile folder(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(folder.get(), &information)) return false;
    UniqueLocalDescriptor found;
    if (readOwner(folder.get(), found.put()) != ERROR_SUCCESS) return false;
    // Attributes and owner were read from the open handle, so a folder swapped in at this path
    // afterwards cannot change what is judged or altered.
    if (!IsTrustedUpdateRoot(information.dwFileAttributes, found.get())) return false;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    PACL dacl = nullptr;
    BOOL present = FALSE, daclDefaulted = FALSE;
    // Both pointers lead into the descriptor held by `security`; they are not freed here, and
    // `security` must outlive the call below.
    if (!GetSecurityDescriptorOwner(security.get(), &owner, &ownerDefaulted) ||
        !GetSecurityDescriptorDacl(security.get(), &present, &dacl, &daclDefaulted) || !owner || !present)
        return false;
    DWORD result = SetSecurityInfo(folder.get(), SE_FILE_OBJECT,
                                   OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                       PROTECTED_DACL_SECURITY_INFORMATION,
                                   owner, nullptr, dacl, nullptr);
    return result == ERROR_SUCCESS;
}

struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;
};

// Collects the entries before returning, so callers can delete files without disturbing a running
// search. A folder that cannot be searched gives an empty list.
std::vector<FolderEntry> ListFolder(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    UniqueFind find(FindFirstFileExW((folder + pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, 0));
    if (!find) return entries;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") entries.push_back({name, found.dwFileAttributes});
    } while (FindNextFileW(find.get(), &found));
    return entries;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           CompareStringOrdinal(text.c_str() + text.size() - end.size(), int(end.size()), end.c_str(), int(end.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

// Builds an absolute descriptor, which only points to the SIDs and the list in local buffers, then
// copies it into one self-relative block that can outlive them. A failure on the way returns an
// empty object, which callers detect through operator bool.
FolderSecurity FolderSecurity::AdministratorsAndSystemOnly() {
    FolderSecurity result;
    std::vector<unsigned char> administrators = WellKnownSid(WinBuiltinAdministratorsSid);
    std::vector<unsigned char> system = WellKnownSid(WinLocalSystemSid);
    if (administrators.empty() || system.empty()) return result;

    DWORD aclSize = sizeof(ACL);
    // The ACE structure already counts the first DWORD of its SID, so that is subtracted. With a
    // 16-byte Administrators SID and a 12-byte SYSTEM SID the list takes 8 + 24 + 20 = 52 bytes.
    for (const auto* sid : {&administrators, &system})
        aclSize += DWORD(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sid->size());
    std::vector<unsigned char> aclBytes(aclSize);
    auto* acl = reinterpret_cast<PACL>(aclBytes.data());
    constexpr DWORD kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, kInherited, FILE_ALL_ACCESS, administrators.data()) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, kInherited, FILE_ALL_ACCESS, system.data()))
        return result;

    SECURITY_DESCRIPTOR absolute{};
    if (!InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&absolute, administrators.data(), FALSE) ||
        !SetSecurityDescriptorDacl(&absolute, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&absolute, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return result;

    DWORD size = 0;
    // This first call has no buffer and is expected to fail; it only reports the size needed.
    MakeSelfRelativeSD(&absolute, nullptr, &size);
    if (size == 0) return result;
    auto bytes = std::make_unique<unsigned char[]>(size);
    if (!MakeSelfRelativeSD(&absolute, bytes.get(), &size)) return result;
    result.bytes_ = std::move(bytes);
    return result;
}

DWORD ReadFolderOwner(HANDLE folder, PSECURITY_DESCRIPTOR* descriptor) {
    *descriptor = nullptr;
    return GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                           descriptor);
}

bool IsTrustedUpdateRoot(DWORD attributes, PSECURITY_DESCRIPTOR descriptor) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !descriptor)
        return false;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !IsValidSid(owner)) return false;
    return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid);
}

std::string SecurityDescriptorText(PSECURITY_DESCRIPTOR descriptor) {
    if (!descriptor) return {};
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        return {};
    std::string result = Narrow(text);
    LocalFree(text);
    return result;
}

std::string UpdateFoldersRoot() {
    PWSTR programData = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &programData))) {
        CoTaskMemFree(programData);
        return {};
    }
    std::wstring root = WithoutTrailingSeparator(programData);
    CoTaskMemFree(programData);
    if (root.empty()) return {};
    return Narrow(root) + "\\Brimvault\\";
}

std::string MakeFreshUpdateFolder(const std::string& root, CreateFolderFunction createFolder,
                                  ReadOwnerFunction readOwner) {
    if (!EndsWithSeparator(root)) return {};
    FolderSecurity security = FolderSecurity::AdministratorsAndSystemOnly();
    if (!security) return {};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};

    std::wstring rootPath = WithoutTrailingSeparator(Widen(root));
    // Creating comes first and the error is examined afterwards, so no other process can slip a
    // folder in between a test and the creation. Only a root that already exists goes on to the
    // ownership check.
    if (!createFolder(rootPath.c_str(), &attributes)) {
        if (GetLastError() != ERROR_ALREADY_EXISTS || !SecureExistingFolder(rootPath, security, readOwner)) return {};
    }
    // Only a name clash leads to another try, at most 8 in all; a different error ends the loop at
    // once.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::wstring name = FreshFolderName();
        if (name.empty()) return {};
        std::wstring folder = rootPath + L"\\" + name;
        if (createFolder(folder.c_str(), &attributes)) return Narrow(folder) + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

std::string MakeFreshUpdateFolder() {
    std::string root = UpdateFoldersRoot();
    return root.empty() ? std::string() : MakeFreshUpdateFolder(root);
}

// Works in two passes: the first deletes the updater program, and if that fails the function
// returns before the second pass touches the other files, so a running updater keeps what lies
// beside it.
bool RemoveUpdateFolder(const std::string& folder) {
    if (!EndsWithSeparator(folder)) return false;
    std::wstring path = Widen(folder);
    if (!IsRealFolder(WithoutTrailingSeparator(path))) return false;
    std::vector<FolderEntry> entries = ListFolder(path, L"*");
    // An updater still running keeps its program file: then its folder is left alone.
    for (const FolderEntry& entry : entries) {
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWithNoCase(entry.name, L"_updater.exe") &&
            !DeleteFileW((path + entry.name).c_str()))
            return false;
    }
    bool all = true;
    // The updater deleted by the first pass is still listed in `entries`; the attribute query
    // below skips it, so that it does not count as a failure.
    for (const FolderEntry& entry : entries) {
        std::wstring item = path + entry.name;
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            all = false;  // nothing of an update is a folder; not followed
        } else if (GetFileAttributesW(item.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // DeleteFileW refuses read-only files, so the attribute is cleared first.
            if (entry.attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileW(item.c_str())) all = false;
        }
    }
    // Removal is tried even when `all` is false; Windows refuses to remove a folder that is not
    // empty, so what could not be deleted stays in place.
    return RemoveDirectoryW(WithoutTrailingSeparator(path).c_str()) != FALSE && all;
}

int RemoveLeftoverUpdateFolders(const std::string& root) {
    if (!EndsWithSeparator(root)) return 0;
    std::wstring rootPath = Widen(root);
    int staying = 0;
    // Links and plain files that match the prefix are neither entered nor counted.
    for (const FolderEntry& entry : ListFolder(rootPath, std::wstring(kFolderPrefix) + L"*")) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            !RemoveUpdateFolder(Narrow(rootPath + entry.name) + "\\"))
            ++staying;
    }
    return staying;
}

int RemoveLeftoverUpdateFolders() {
    std::string root = UpdateFoldersRoot();
    return root.empty() ? 0 : RemoveLeftoverUpdateFolders(root);
}

}  // namespace bv
