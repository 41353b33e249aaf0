/*
 * Concatenates local headers with their contents, then the central directory, then the end record,
 * and returns the archive as a string. The values given are written unchecked, so a test can
 * supply names and flags as it likes. Sizes and offsets are 32-bit, name lengths and the entry
 * count 16-bit, with no zip64 records beyond that.
 */
#pragma once
// Builds small archives byte by byte, for names and damage the engine itself never writes.
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace bv::zip::test {

struct RawEntry {
    std::string name;
    std::string content;
    std::uint16_t flags = 0;
};

// Low byte first, and anything above 16 bits is dropped. Le32 builds on it: 0x04034b50 comes out
// as 50 4B 03 04, "PK" and two more bytes.
inline void Le16(std::string& s, std::uint32_t v) { s += static_cast<char>(v & 0xFF); s += static_cast<char>((v >> 8) & 0xFF); }
inline void Le32(std::string& s, std::uint32_t v) { Le16(s, v & 0xFFFF); Le16(s, v >> 16); }

// A stored-only archive with the given entries.
inline std::string BuildStoredArchive(const std::vector<RawEntry>& entries) {
    std::string body, directory;
    for (const auto& e : entries) {
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size())));
        // Taken before the local header is added, as the directory must point at its first byte.
        std::uint32_t offset = static_cast<std::uint32_t>(body.size());
        // The 26 bytes that both headers share. Nothing is compressed, so the same size is written
        // twice.
        auto common = [&](std::string& h) {
            Le16(h, 10); Le16(h, e.flags); Le16(h, 0); Le16(h, 0); Le16(h, 0x21);
            Le32(h, crc); Le32(h, static_cast<std::uint32_t>(e.content.size()));
            Le32(h, static_cast<std::uint32_t>(e.content.size()));
            Le16(h, static_cast<std::uint32_t>(e.name.size())); Le16(h, 0);
        };
        Le32(body, 0x04034b50);
        common(body);
        body += e.name;
        body += e.content;
        Le32(directory, 0x02014b50);
        Le16(directory, 20);
        common(directory);
        Le16(directory, 0); Le16(directory, 0); Le16(directory, 0); Le32(directory, 0); Le32(directory, offset);
        directory += e.name;
    }
    std::string end;
    Le32(end, 0x06054b50); Le16(end, 0); Le16(end, 0);
    Le16(end, static_cast<std::uint32_t>(entries.size())); Le16(end, static_cast<std::uint32_t>(entries.size()));
    Le32(end, static_cast<std::uint32_t>(directory.size())); Le32(end, static_cast<std::uint32_t>(body.size()));
    Le16(end, 0);
    return body + directory + end;
}

}  // namespace bv::zip::test
