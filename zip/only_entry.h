#pragma once
// An archive that holds one file only (an encrypted registry export): its data read whole
// into memory and checked, without writing anything.
#include <string>
#include <string_view>

namespace bv::zip {

enum class OnlyEntry {
    Read,            // `data` holds the entry, its CRC or code found right
    Unreadable,      // no file, not an archive, or not exactly one entry
    Damaged,         // the entry does not read back (or is larger than memory should hold)
    Unsupported,     // a method or encryption the engine does not know
    PasswordNeeded,  // encrypted, and no password given
    PasswordWrong,   // encrypted with another password
};

OnlyEntry ReadOnlyEntry(const std::string& archivePath, std::string_view password, std::string& data);

// True when `bytes` begin as a zip archive does (a local header).
bool LooksLikeZip(std::string_view bytes);

}  // namespace bv::zip
