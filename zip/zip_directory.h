#pragma once
// Reads the central directory of an archive (with its ZIP64 records).
#include "file_system.h"
#include "read_window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bv::zip {

struct DirectoryEntry {
    std::string name;  // UTF-8 (names without the UTF-8 flag are converted from code page 437)
    std::uint16_t madeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localOffset = 0;
    std::int64_t modified = 0;  // seconds since 1970 UTC
    std::uint32_t externalAttributes = 0;
    bool hasAesField = false;  // an AES extra field (0x9901) is there: its data, unread
    std::string aesField;
};

struct Directory {
    std::vector<DirectoryEntry> entries;
    std::string comment;
};

// False with a reason in `error` when the archive is not a zip archive or is cut short.
bool ReadDirectory(File& archive, Directory& directory, std::string& error);

// The total size of the entries once unpacked, as the directory declares it (the largest
// value when the sum would not fit).
std::uint64_t DeclaredSize(const Directory& directory);

// Offset of an entry's data, read from its local header.
bool DataOffset(ReadWindow& archive, const DirectoryEntry& entry, std::uint64_t& offset);

}  // namespace bv::zip
