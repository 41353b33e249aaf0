#pragma once
// Reads the central directory of an archive (with its ZIP64 records).
#include "file_system.h"
#include "read_window.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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
    std::optional<std::string> storedName;  // the name's bytes as stored, when they differ from `name`
    bool hasAesField = false;  // an AES extra field (0x9901) is there: its data, unread
    std::string aesField;
};

struct Directory {
    std::vector<DirectoryEntry> entries;
    std::string comment;
    std::uint64_t dataEnd = 0;  // where the central directory begins: every entry lies before it
};

// The central directory only: nothing of the entries' local headers or data is read, so a
// listing or a restore of a few entries costs the directory's bytes, not the archive's. Before
// an entry's data is used, CheckLocalHeaders must pass for it. False with a reason in `error`
// when the archive is not a zip archive or is cut short.
bool ReadCentralDirectory(File& archive, Directory& directory, std::string& error);

// The central directory, and every entry's local header checked (CheckLocalHeaders of all):
// for a check or a restore that reads the whole archive anyway.
bool ReadDirectory(File& archive, Directory& directory, std::string& error);

// The local headers of the entries `which` (indices into the directory) checked: each stands
// before the central directory and agrees with its central entry (name byte for byte, method,
// compressed size), and no entry starts inside the header or data of one of them, nor where
// another starts. A crafted archive could otherwise unpack the same data many times over, or
// list under one name the data of another. Only those headers are read.
bool CheckLocalHeaders(File& archive, const Directory& directory, const std::vector<std::size_t>& which,
                       std::string& error);

// The total size of the entries once unpacked, as the directory declares it (the largest
// value when the sum would not fit).
std::uint64_t DeclaredSize(const Directory& directory);

// Offset of an entry's data, read from its local header.
bool DataOffset(ReadWindow& archive, const DirectoryEntry& entry, std::uint64_t& offset);

}  // namespace bv::zip
