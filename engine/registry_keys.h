#pragma once
// Key paths as the user writes them ("HKEY_CURRENT_USER\Software\Vendor") and the existence test.
#include <windows.h>
#include <string>

namespace bv {

// Handle of the predefined root key named before the first "\" (full names in capitals only:
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
// HKEY_CURRENT_CONFIG, HKEY_DYN_DATA), nullptr for any other name. `keyPath` becomes the part
// after the first "\"; a path without "\" loses its last character and gives nullptr.
HKEY RootKeyOf(std::string& keyPath);

// True if the key opens for reading in the 64-bit registry view (the one the registry tool
// works on, whichever build runs). "ROOT\" names the root key itself. When the key does not
// exist and showMessage is true, says so in a message box ("Erreur"). Empty path: false, silently.
bool CheckKeyExists(const std::string& keyPath, bool showMessage);

}  // namespace bv
