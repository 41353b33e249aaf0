#pragma once
// The downloaded release from its digest check until it is the main program file: held open
// so that nobody else can write, rename or delete it in between, checked through that same
// handle, and put in place through it.
#include <windows.h>
#include <aclapi.h>

#include <string>

#include "win/unique_handle.h"

namespace bv::updater {

// Opens `path` for reading and for the move, sharing reading only; none when it cannot be opened.
UniqueFile HoldDownload(const std::string& path);

// The MD5 digest of the whole held file, as 32 hexadecimal digits in capitals; the digest of
// empty input when nothing can be read.
std::string HeldFileDigestText(HANDLE held);

// How the installed file gets the security of its new folder: SetNamedSecurityInfoW, or a
// stand-in of the tests.
using SetSecurityFunction = DWORD(WINAPI*)(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION what,
                                           PSID owner, PSID group, PACL dacl, PACL sacl);

// Makes the held file the file `target`, replacing what is there. On the same volume the held
// file is renamed over the target in one step and then takes the access list of the target's
// folder (its own entries came from the download folder). On another volume it is copied next
// to the target under a temporary name, which then replaces the target in one step; the old
// file stays until the new one is in place, and the download is deleted afterwards. False when
// the target cannot be replaced (in use, no rights); the download then stays as it was.
bool InstallHeldFile(HANDLE held, const std::string& target, SetSecurityFunction setSecurity = SetNamedSecurityInfoW);

// The copy of InstallHeldFile, for a target on another volume.
bool InstallHeldFileByCopy(HANDLE held, const std::string& target);

// Gives `path` the access list its folder passes on: its own entries removed, inheritance on.
bool TakeSecurityOfFolder(const std::string& path, SetSecurityFunction setSecurity = SetNamedSecurityInfoW);

}  // namespace bv::updater
