#pragma once
// Reading an archive whole without writing anything: the central directory, and every
// entry's data inflated and checked against its CRC and size. A restore asks this before it
// empties a folder; checking a whole backup set asks it for each archive.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "key_memo.h"

namespace bv::zip {

enum class ArchiveFault {
    None,
    Missing,           // no file at the path
    Unreadable,        // not a zip archive, cut short, or its directory cannot be read
    EntryRefused,      // an entry whose name would land outside the folder it is unpacked in
    EntryUnsupported,  // encrypted, or a compression method the engine cannot inflate
    EntryDamaged,      // data that does not inflate, or whose CRC or size differs
    EntryRepeated,     // a second entry unpacked to the same file (same name, or differing only in case)
    PasswordNeeded,    // an encrypted entry, and no password given
    PasswordWrong,     // an encrypted entry whose password check says another password
};

struct ArchiveCheck {
    bool sound = false;
    bool cancelled = false;
    ArchiveFault fault = ArchiveFault::None;
    std::string entry;   // the first bad entry's name (entry faults)
    std::string detail;  // the reader's reason (Unreadable), for a log
    int entries = 0;     // entries checked
    std::uint64_t declaredSize = 0;  // what the entries take once unpacked (DeclaredSize), once the directory is read
};

// Reads `archivePath` whole on the calling thread. `cancelled` is polled between blocks (it
// may also pump window messages); `progress` gets 0..100. Stops at the first fault.
// Encrypted entries are read with `password`, and the code of every one is checked; `keys`,
// when given, holds keys already derived from that password (the backup that wrote the
// archive kept them), so an entry whose salt is there costs no key derivation.
ArchiveCheck VerifyArchive(const std::string& archivePath, const std::function<bool()>& cancelled = {},
                           const std::function<void(int percent)>& progress = {}, std::string_view password = {},
                           aes::KeyMemo* keys = nullptr);

// What unpacking `archivePath` below `baseFolder` will write, from the sizes its directory
// declares: every file entry, except, with `overwrite` off, those whose file is there already
// (they are skipped). False when the archive cannot be read.
bool SizeToUnpack(const std::string& archivePath, const std::string& baseFolder, bool overwrite,
                  std::uint64_t& bytes);

}  // namespace bv::zip
