#pragma once
// The folder an update is handed over in. The updater runs elevated and trusts what it finds
// beside itself, so Brimvault writes it, its handoff file and its release notes into a fresh
// folder that only Administrators and SYSTEM can change: a new sub-folder per update below
// the program's own folder in the program data folder (C:\ProgramData\Brimvault\update-...).
#include <windows.h>

#include <memory>
#include <string>

namespace bv {

// A security descriptor in self-relative form: owner Administrators, and an access list that
// gives full control to Administrators and SYSTEM only, inherited by everything created below
// and protected from the parent's entries.
class FolderSecurity {
public:
    static FolderSecurity AdministratorsAndSystemOnly();
    PSECURITY_DESCRIPTOR get() const { return bytes_.get(); }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
};

// The descriptor as SDDL text (owner and access list), for checks; empty on failure.
std::string SecurityDescriptorText(PSECURITY_DESCRIPTOR descriptor);

// How a folder is made: CreateDirectoryW, or a stand-in of the tests.
using CreateFolderFunction = BOOL(WINAPI*)(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);

// How the owner of an open folder is read: a descriptor holding at least its owner, allocated
// with LocalAlloc (the caller frees it), and ERROR_SUCCESS; or an error code. ReadFolderOwner
// asks the system (GetSecurityInfo); the tests stand in for a file system that keeps owners.
using ReadOwnerFunction = DWORD (*)(HANDLE folder, PSECURITY_DESCRIPTOR* descriptor);
DWORD ReadFolderOwner(HANDLE folder, PSECURITY_DESCRIPTOR* descriptor);

// Whether a root found already there may hold update folders: a real folder (`attributes` as
// read from the folder itself, without a reparse point: no link or junction to elsewhere) whose
// owner in `descriptor` is Administrators or SYSTEM. Anyone else may have made it first (a
// standard user can create folders in the program data folder) and could still change it.
bool IsTrustedUpdateRoot(DWORD attributes, PSECURITY_DESCRIPTOR descriptor);

// The program's own folder in the program data folder, with a trailing separator.
std::string UpdateFoldersRoot();

// Makes a fresh update folder below `root` (made first when missing; when it exists already,
// it is used only when IsTrustedUpdateRoot says so, and gets the same owner and access list
// again). Every folder is created with the descriptor above; an existing name is never reused.
// Returns the new folder with a trailing separator, or empty when any step fails.
std::string MakeFreshUpdateFolder(const std::string& root, CreateFolderFunction createFolder = CreateDirectoryW,
                                  ReadOwnerFunction readOwner = ReadFolderOwner);
std::string MakeFreshUpdateFolder();

// Removes the update folders left below `root` by earlier updates: each one whose updater
// program can be deleted (it is not running) is emptied and removed. Returns how many stay.
int RemoveLeftoverUpdateFolders(const std::string& root);
int RemoveLeftoverUpdateFolders();

// Deletes the files of one update folder and the folder itself; false when something stays.
bool RemoveUpdateFolder(const std::string& folder);

}  // namespace bv
