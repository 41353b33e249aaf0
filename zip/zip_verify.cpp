#include "zip_verify.h"

#include "case_folding.h"
#include "entry_names.h"
#include "file_system.h"
#include "whole_buffer.h"
#include "zip_directory.h"
#include "zip_format.h"

#include <zlib.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace bv::zip {

namespace {

constexpr std::size_t kBlock = 256 * 1024;

class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&stream_, -15) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

enum class DataCheck { Sound, Damaged, Cancelled };

// The first entry that would be unpacked to the same file as an earlier one: the same path
// (folder entries without their "/"), compared as a case-insensitive file system compares
// names. Names that cannot be unpacked at all are left to the caller.
const DirectoryEntry* RepeatedEntry(const std::vector<DirectoryEntry>& entries) {
    std::unordered_set<std::string> seen;
    seen.reserve(entries.size());
    for (const DirectoryEntry& entry : entries) {
        std::string_view name(entry.name);
        if (!name.empty() && name.back() == '/') name.remove_suffix(1);
        auto relative = SafeRelativePath(name);
        if (relative && !seen.insert(CaseFolded(*relative)).second) return &entry;
    }
    return nullptr;
}

class Reader {
public:
    Reader(ReadWindow& archive, const std::function<bool()>& cancelled, const std::function<void(int)>& progress,
           std::uint64_t total)
        : archive_(archive), cancelled_(cancelled), progress_(progress), total_(std::max<std::uint64_t>(total, 1)),
          input_(kBlock), output_(kBlock) {}

    DataCheck check(const DirectoryEntry& entry) {
        std::uint64_t offset = 0;
        if (!DataOffset(archive_, entry, offset)) return DataCheck::Damaged;
        std::uint64_t remaining = entry.compressedSize, produced = 0;
        std::uint32_t crc = 0;
        auto take = [&](const unsigned char* data, std::size_t size) {
            if (produced + size > entry.size) return false;
            crc = Crc32(crc, data, size);
            produced += size;
            return true;
        };
        auto readBlock = [&](std::size_t& n) -> bool {
            n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input_.size()));
            if (!archive_.readAt(offset, input_.data(), n)) return false;
            offset += n;
            remaining -= n;
            advance(n);
            return true;
        };
        if (entry.method == format::kMethodStored) {
            if (entry.compressedSize != entry.size) return DataCheck::Damaged;
            while (remaining > 0) {
                if (cancelled_ && cancelled_()) return DataCheck::Cancelled;
                std::size_t n = 0;
                if (!readBlock(n) || !take(input_.data(), n)) return DataCheck::Damaged;
            }
        } else if (InflatedWhole(entry.size, entry.compressedSize)) {
            if (cancelled_ && cancelled_()) return DataCheck::Cancelled;
            wholeInput_.resize(static_cast<std::size_t>(entry.compressedSize));
            wholeOutput_.resize(static_cast<std::size_t>(entry.size));
            if (!archive_.readAt(offset, wholeInput_.data(), wholeInput_.size())) return DataCheck::Damaged;
            advance(entry.compressedSize);
            if (!wholeInflater_.inflateExact(wholeInput_.data(), wholeInput_.size(), wholeOutput_.data(),
                                             wholeOutput_.size()) ||
                !take(wholeOutput_.data(), wholeOutput_.size()))
                return DataCheck::Damaged;
        } else {
            Inflater inflater;
            if (!inflater.ok()) return DataCheck::Damaged;
            z_stream& stream = inflater.stream();
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                if (cancelled_ && cancelled_()) return DataCheck::Cancelled;
                // With all the data read, inflate may still hold output for the next calls.
                if (stream.avail_in == 0 && remaining > 0) {
                    std::size_t n = 0;
                    if (!readBlock(n)) return DataCheck::Damaged;
                    stream.next_in = input_.data();
                    stream.avail_in = static_cast<uInt>(n);
                }
                stream.next_out = output_.data();
                stream.avail_out = static_cast<uInt>(output_.size());
                rc = inflate(&stream, Z_NO_FLUSH);
                // Z_BUF_ERROR: no progress with all the data read, so it ends before the stream does.
                if (rc != Z_OK && rc != Z_STREAM_END) return DataCheck::Damaged;
                if (!take(output_.data(), output_.size() - stream.avail_out)) return DataCheck::Damaged;
            }
            advance(remaining);
        }
        return produced == entry.size && crc == entry.crc ? DataCheck::Sound : DataCheck::Damaged;
    }

private:
    void advance(std::uint64_t n) {
        done_ += n;
        int percent = static_cast<int>(std::min<std::uint64_t>(100, done_ * 100 / total_));
        if (percent != lastPercent_ && progress_) progress_(percent);
        lastPercent_ = percent;
    }

    ReadWindow& archive_;
    const std::function<bool()>& cancelled_;
    const std::function<void(int)>& progress_;
    std::uint64_t total_, done_ = 0;
    int lastPercent_ = -1;
    std::vector<unsigned char> input_, output_;
    WholeInflater wholeInflater_;
    std::vector<unsigned char> wholeInput_, wholeOutput_;  // entries inflated as one buffer
};

}  // namespace

ArchiveCheck VerifyArchive(const std::string& archivePath, const std::function<bool()>& cancelled,
                           const std::function<void(int percent)>& progress) {
    ArchiveCheck check;
    auto fault = [&](ArchiveFault kind, const std::string& entry = {}) {
        check.fault = kind;
        check.entry = entry;
        return check;
    };
    if (KindOf(archivePath) != PathKind::File) return fault(ArchiveFault::Missing);
    File archive = OpenForReading(archivePath, &check.detail);
    if (!archive.isOpen()) return fault(ArchiveFault::Unreadable);
    Directory directory;
    if (!ReadDirectory(archive, directory, check.detail)) return fault(ArchiveFault::Unreadable);
    check.declaredSize = DeclaredSize(directory);
    if (const DirectoryEntry* repeated = RepeatedEntry(directory.entries))
        return fault(ArchiveFault::EntryRepeated, repeated->name);

    std::uint64_t total = 0;
    for (const auto& entry : directory.entries) total += entry.compressedSize;
    std::uint64_t fileSize = 0;
    if (!archive.size(fileSize)) return fault(ArchiveFault::Unreadable);
    ReadWindow window(archive, fileSize);
    Reader reader(window, cancelled, progress, total);
    for (const auto& entry : directory.entries) {
        if (cancelled && cancelled()) {
            check.cancelled = true;
            return check;
        }
        bool isFolder = !entry.name.empty() && entry.name.back() == '/';
        std::string_view name(entry.name);
        if (isFolder) name.remove_suffix(1);
        if (!SafeRelativePath(name)) return fault(ArchiveFault::EntryRefused, entry.name);
        ++check.entries;
        if (isFolder) continue;
        if ((entry.flags & format::kFlagEncrypted) ||
            (entry.method != format::kMethodStored && entry.method != format::kMethodDeflated))
            return fault(ArchiveFault::EntryUnsupported, entry.name);
        DataCheck data = reader.check(entry);
        if (data == DataCheck::Cancelled) {
            check.cancelled = true;
            return check;
        }
        if (data == DataCheck::Damaged) return fault(ArchiveFault::EntryDamaged, entry.name);
    }
    check.sound = true;
    return check;
}

bool SizeToUnpack(const std::string& archivePath, const std::string& baseFolder, bool overwrite,
                  std::uint64_t& bytes) {
    File archive = OpenForReading(archivePath);
    Directory directory;
    std::string error;
    if (!archive.isOpen() || !ReadDirectory(archive, directory, error)) return false;
    if (overwrite) {
        bytes = DeclaredSize(directory);
        return true;
    }
    Directory written;
    for (DirectoryEntry& entry : directory.entries) {
        auto relative = SafeRelativePath(entry.name);
        if (relative && KindOf(JoinPath(baseFolder, *relative)) != PathKind::Missing) continue;
        written.entries.push_back(std::move(entry));
    }
    bytes = DeclaredSize(written);
    return true;
}

}  // namespace bv::zip
