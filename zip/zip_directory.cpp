#include "zip_directory.h"
#include "whole_buffer.h"
#include "zip_format.h"

#include <algorithm>

namespace bv::zip {

namespace {

using namespace format;

constexpr std::uint64_t kMaxDirectorySize = 1ull << 30;

struct EndInfo {
    std::uint64_t count = 0;
    std::uint64_t directoryOffset = 0;
    std::uint64_t directorySize = 0;
    std::string comment;
};

bool FindEnd(File& archive, std::uint64_t fileSize, EndInfo& end, std::string& error) {
    if (fileSize < kEndSize) {
        error = "not a zip archive (too short)";
        return false;
    }
    std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, kEndSize + kMax16);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    std::uint64_t tailStart = fileSize - tailSize;
    if (!archive.readAt(tailStart, tail.data(), tail.size())) {
        error = "cannot read the archive";
        return false;
    }
    // The last end record whose comment reaches exactly to the end of the file.
    for (std::size_t pos = tail.size() - kEndSize + 1; pos-- > 0;) {
        const unsigned char* p = tail.data() + pos;
        if (Get32(p) != kEndSig) continue;
        std::size_t commentSize = Get16(p + 20);
        if (pos + kEndSize + commentSize != tail.size()) continue;
        end.count = Get16(p + 10);
        end.directorySize = Get32(p + 12);
        end.directoryOffset = Get32(p + 16);
        end.comment.assign(reinterpret_cast<const char*>(p + kEndSize), commentSize);
        std::uint64_t endOffset = tailStart + pos;
        bool wantsZip64 = end.count == kMax16 || end.directorySize == kMax32 || end.directoryOffset == kMax32;
        unsigned char locator[kZip64LocatorSize];
        if (endOffset >= kZip64LocatorSize && archive.readAt(endOffset - kZip64LocatorSize, locator, sizeof locator) &&
            Get32(locator) == kZip64LocatorSig) {
            unsigned char record[kZip64EndSize];
            std::uint64_t recordOffset = Get64(locator + 8);
            std::uint64_t locatorOffset = endOffset - kZip64LocatorSize;
            if (recordOffset > locatorOffset || locatorOffset - recordOffset < kZip64EndSize ||
                !archive.readAt(recordOffset, record, sizeof record) || Get32(record) != kZip64EndSig) {
                error = "damaged ZIP64 end record";
                return false;
            }
            end.count = Get64(record + 32);
            end.directorySize = Get64(record + 40);
            end.directoryOffset = Get64(record + 48);
        } else if (wantsZip64) {
            // A plain archive may hold exactly 65535 entries; anything else needs the ZIP64 record.
            if (end.directorySize == kMax32 || end.directoryOffset == kMax32) {
                error = "ZIP64 end record missing";
                return false;
            }
        }
        // Written without a sum, which a crafted offset could wrap around.
        if (end.directorySize > endOffset || end.directoryOffset > endOffset - end.directorySize) {
            error = "damaged central directory (beyond its end)";
            return false;
        }
        if (end.count > end.directorySize / kCentralHeaderSize) {
            error = "damaged central directory (more entries than it can hold)";
            return false;
        }
        return true;
    }
    error = "not a zip archive (no end record)";
    return false;
}

// Values of the ZIP64 extra field replace the header fields that hold the 0xFFFFFFFF mark.
// `timed`: set when an extended timestamp gave the modified time.
void ApplyExtras(const unsigned char* p, std::size_t size, const std::string& rawName, DirectoryEntry& e,
                 bool sizeMarked, bool compressedMarked, bool offsetMarked, bool& timed) {
    while (size >= 4) {
        std::uint16_t id = Get16(p);
        std::size_t len = Get16(p + 2);
        if (len > size - 4) return;
        const unsigned char* data = p + 4;
        if (id == kExtraZip64) {
            std::size_t at = 0;
            auto take = [&](std::uint64_t& field, bool marked) {
                if (!marked) return;
                if (at + 8 <= len) field = Get64(data + at);
                at += 8;
            };
            take(e.size, sizeMarked);
            take(e.compressedSize, compressedMarked);
            take(e.localOffset, offsetMarked);
        } else if (id == kExtraUnicodePath && len >= 5 && data[0] == 1 &&
                   Get32(data + 1) == Crc32(0, rawName.data(), rawName.size())) {
            e.name.assign(reinterpret_cast<const char*>(data + 5), len - 5);  // valid only for this very name
        } else if (id == kExtraTimestamp && len >= 5 && (data[0] & 1)) {
            e.modified = static_cast<std::int32_t>(Get32(data + 1));
            timed = true;
        } else if (id == kExtraAes && !e.hasAesField) {
            e.hasAesField = true;
            e.aesField.assign(reinterpret_cast<const char*>(data), len);
        }
        p += 4 + len;
        size -= 4 + len;
    }
}

// The compressed size a local header gives, when it gives one (no data descriptor).
bool LocalCompressedSize(ReadWindow& archive, std::uint64_t headerOffset, const unsigned char* header, std::uint64_t& size) {
    if (Get16(header + 6) & kFlagDataDescriptor) return false;  // the sizes follow the data
    size = Get32(header + 18);
    if (size != kMax32) return true;
    // The ZIP64 extra field of a local header holds both sizes, the original one first.
    std::size_t extraSize = Get16(header + 28);
    std::vector<unsigned char> extra(extraSize);
    if (!archive.readAt(headerOffset + kLocalHeaderSize + Get16(header + 26), extra.data(), extra.size())) return false;
    for (std::size_t at = 0; at + 4 <= extraSize;) {
        std::size_t len = Get16(extra.data() + at + 2);
        if (len > extraSize - at - 4) return false;
        if (Get16(extra.data() + at) == kExtraZip64 && len >= 16) {
            size = Get64(extra.data() + at + 4 + 8);
            return true;
        }
        at += 4 + len;
    }
    return false;
}

// Offsets where entries start, in order; false when two entries start at the same offset.
bool SortedStarts(const std::vector<DirectoryEntry>& entries, std::vector<std::uint64_t>& starts) {
    starts.clear();
    starts.reserve(entries.size());
    for (const DirectoryEntry& e : entries) starts.push_back(e.localOffset);
    std::sort(starts.begin(), starts.end());
    return std::adjacent_find(starts.begin(), starts.end()) == starts.end();
}

// One entry's local header checked against its central entry; its header and data must not
// hold the start of any other entry (`starts`, sorted). Entries that each hold no other's start
// and start at distinct offsets share no byte.
bool CheckLocalHeader(ReadWindow& archive, const DirectoryEntry& e, const std::vector<std::uint64_t>& starts,
                      std::uint64_t dataEnd, std::string& localName, std::string& error) {
    const std::string& rawName = e.storedName ? *e.storedName : e.name;
    unsigned char header[kLocalHeaderSize];
    if (e.localOffset > dataEnd || dataEnd - e.localOffset < kLocalHeaderSize ||
        !archive.readAt(e.localOffset, header, sizeof header) || Get32(header) != kLocalHeaderSig) {
        error = "damaged local header";
        return false;
    }
    std::uint64_t headerSize = kLocalHeaderSize + std::uint64_t(Get16(header + 26)) + Get16(header + 28);
    std::uint64_t localCompressed = 0;
    if (Get16(header + 26) != rawName.size() || Get16(header + 8) != e.method ||
        (LocalCompressedSize(archive, e.localOffset, header, localCompressed) && localCompressed != e.compressedSize)) {
        error = "local header disagrees with the central directory";
        return false;
    }
    std::uint64_t room = dataEnd - e.localOffset;
    if (headerSize > room || e.compressedSize > room - headerSize) {
        error = "entry data beyond the central directory";
        return false;
    }
    localName.resize(rawName.size());
    if (!archive.readAt(e.localOffset + kLocalHeaderSize, localName.data(), localName.size()) || localName != rawName) {
        error = "local header names another file than the central directory";
        return false;
    }
    const std::uint64_t end = e.localOffset + headerSize + e.compressedSize;
    auto next = std::upper_bound(starts.begin(), starts.end(), e.localOffset);
    if (next != starts.end() && *next < end) {
        error = "overlapping entries";
        return false;
    }
    return true;
}

}  // namespace

bool ReadCentralDirectory(File& archive, Directory& directory, std::string& error) {
    std::uint64_t fileSize = 0;
    if (!archive.size(fileSize)) {
        error = "cannot read the archive";
        return false;
    }
    EndInfo end;
    if (!FindEnd(archive, fileSize, end, error)) return false;
    if (end.directorySize > kMaxDirectorySize) {
        error = "central directory too large";
        return false;
    }
    directory.comment = end.comment;
    directory.dataEnd = end.directoryOffset;
    std::vector<unsigned char> block(static_cast<std::size_t>(end.directorySize));
    if (!block.empty() && !archive.readAt(end.directoryOffset, block.data(), block.size())) {
        error = "cannot read the central directory";
        return false;
    }
    std::size_t pos = 0;
    directory.entries.clear();
    directory.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(end.count, block.size() / kCentralHeaderSize)));
    while (pos + kCentralHeaderSize <= block.size() && Get32(block.data() + pos) == kCentralHeaderSig) {
        const unsigned char* p = block.data() + pos;
        std::size_t nameSize = Get16(p + 28), extraSize = Get16(p + 30), commentSize = Get16(p + 32);
        if (pos + kCentralHeaderSize + nameSize + extraSize + commentSize > block.size()) break;
        DirectoryEntry e;
        e.madeBy = Get16(p + 4);
        e.flags = Get16(p + 8);
        e.method = Get16(p + 10);
        std::uint16_t dosTime = Get16(p + 12), dosDate = Get16(p + 14);
        e.crc = Get32(p + 16);
        e.compressedSize = Get32(p + 20);
        e.size = Get32(p + 24);
        e.externalAttributes = Get32(p + 38);
        e.localOffset = Get32(p + 42);
        std::string rawName(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameSize);
        // Names without the UTF-8 flag are code page 437, except that UNIX tools write the
        // local (nowadays UTF-8) names as they are.
        bool utf8 = (e.flags & kFlagUtf8) || IsAscii(rawName) || ((e.madeBy >> 8) == 3 && IsValidUtf8(rawName));
        e.name = utf8 ? rawName : Cp437ToUtf8(rawName);
        bool timed = false;
        ApplyExtras(p + kCentralHeaderSize + nameSize, extraSize, rawName, e, e.size == kMax32, e.compressedSize == kMax32,
                    e.localOffset == kMax32, timed);
        // The DOS time is on the local clock: converted only when no extended timestamp gives the
        // moment (the conversion asks the system's time zone each time).
        if (!timed) e.modified = FromDosTime(dosTime, dosDate);
        if (rawName != e.name) e.storedName = std::move(rawName);
        directory.entries.push_back(std::move(e));
        pos += kCentralHeaderSize + nameSize + extraSize + commentSize;
    }
    if (directory.entries.size() != end.count) {
        error = "damaged central directory";
        return false;
    }
    return true;
}

bool ReadDirectory(File& archive, Directory& directory, std::string& error) {
    if (!ReadCentralDirectory(archive, directory, error)) return false;
    std::vector<std::size_t> all(directory.entries.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return CheckLocalHeaders(archive, directory, all, error);
}

bool CheckLocalHeaders(File& archive, const Directory& directory, const std::vector<std::size_t>& which,
                       std::string& error) {
    std::uint64_t fileSize = 0;
    if (!archive.size(fileSize)) {
        error = "cannot read the archive";
        return false;
    }
    std::vector<std::uint64_t> starts;
    if (!SortedStarts(directory.entries, starts)) {
        error = "overlapping entries";
        return false;
    }
    // Every header, in directory order (mostly archive order), through a window of the default
    // size; a few picked ones, in archive order, each through a page or so: a window of the
    // default size would read most of the archive again when many small entries are picked.
    const bool dense =
        std::uint64_t(which.size()) * (ReadWindow::kDefaultSize / 4) >= fileSize || which.size() == starts.size();
    std::vector<std::size_t> order = which;
    if (!dense)
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return directory.entries[a].localOffset < directory.entries[b].localOffset;
        });
    ReadWindow window(archive, fileSize, dense ? ReadWindow::kDefaultSize : 8192);
    std::string localName;
    for (std::size_t i : order) {
        if (i >= directory.entries.size()) {
            error = "no such entry";
            return false;
        }
        if (!CheckLocalHeader(window, directory.entries[i], starts, directory.dataEnd, localName, error)) return false;
    }
    return true;
}

std::uint64_t DeclaredSize(const Directory& directory) {
    std::uint64_t total = 0;
    for (const DirectoryEntry& e : directory.entries) {
        if (e.size > ~std::uint64_t{0} - total) return ~std::uint64_t{0};
        total += e.size;
    }
    return total;
}

bool DataOffset(ReadWindow& archive, const DirectoryEntry& entry, std::uint64_t& offset) {
    unsigned char header[kLocalHeaderSize];
    if (!archive.readAt(entry.localOffset, header, sizeof header) || Get32(header) != kLocalHeaderSig) return false;
    offset = entry.localOffset + kLocalHeaderSize + Get16(header + 26) + Get16(header + 28);
    return true;
}

}  // namespace bv::zip
