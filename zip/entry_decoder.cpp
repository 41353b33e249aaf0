#include "entry_decoder.h"

#include "zip_format.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace bv::zip {

namespace {

constexpr std::size_t kBlock = 256 * 1024;

}  // namespace

EntryDecoder::EntryDecoder(ReadWindow& archive, std::function<bool()> stopping, std::function<void(std::uint64_t)> advance)
    : archive_(archive), stopping_(std::move(stopping)), advance_(std::move(advance)), input_(kBlock), output_(kBlock) {}

EntryDecoder::~EntryDecoder() {
    if (stream_) {
        inflateEnd(stream_);
        delete stream_;
    }
}

EntryData EntryDecoder::decode(const DirectoryEntry& entry, const DataSink& sink) {
    std::uint64_t offset = 0;
    if (!DataOffset(archive_, entry, offset)) return EntryData::Damaged;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    bool overflow = false;
    // More data than announced is damage, never handed on.
    DataSink take = [&](const unsigned char* data, std::size_t size) {
        if (size == 0) return true;
        if (produced + size > entry.size) {
            overflow = true;
            return false;
        }
        crc = Crc32(crc, data, size);
        produced += size;
        return sink(data, size);
    };
    EntryData result = entry.method == format::kMethodStored ? decodeStored(offset, entry, take)
                       : InflatedWhole(entry.size, entry.compressedSize) ? decodeWhole(offset, entry, take)
                                                                          : decodeStream(offset, entry, take);
    if (overflow) return EntryData::Damaged;
    if (result != EntryData::Sound) return result;
    return produced == entry.size && crc == entry.crc ? EntryData::Sound : EntryData::Damaged;
}

EntryData EntryDecoder::decodeStored(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take) {
    if (entry.compressedSize != entry.size) return EntryData::Damaged;
    std::uint64_t remaining = entry.compressedSize;
    while (remaining > 0) {
        if (stopping_()) return EntryData::Cancelled;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input_.size()));
        if (!archive_.readAt(offset, input_.data(), n)) return EntryData::Damaged;
        offset += n;
        remaining -= n;
        advance_(n);
        if (!take(input_.data(), n)) return EntryData::SinkFailed;
    }
    return EntryData::Sound;
}

EntryData EntryDecoder::decodeWhole(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take) {
    if (stopping_()) return EntryData::Cancelled;
    wholeInput_.resize(static_cast<std::size_t>(entry.compressedSize));
    wholeOutput_.resize(static_cast<std::size_t>(entry.size));
    if (!archive_.readAt(offset, wholeInput_.data(), wholeInput_.size())) return EntryData::Damaged;
    advance_(entry.compressedSize);
    if (!wholeInflater_.inflateExact(wholeInput_.data(), wholeInput_.size(), wholeOutput_.data(), wholeOutput_.size()))
        return EntryData::Damaged;
    return take(wholeOutput_.data(), wholeOutput_.size()) ? EntryData::Sound : EntryData::SinkFailed;
}

EntryData EntryDecoder::decodeStream(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take) {
    if (!stream_) {
        auto* stream = new z_stream{};
        if (inflateInit2(stream, -15) != Z_OK) {
            delete stream;
            throw std::runtime_error("inflateInit2 failed");
        }
        stream_ = stream;
    }
    z_stream& stream = *stream_;
    inflateReset(&stream);
    stream.avail_in = 0;
    std::uint64_t remaining = entry.compressedSize;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (stopping_()) return EntryData::Cancelled;
        // With all the data read, inflate may still hold output for the next calls.
        if (stream.avail_in == 0 && remaining > 0) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input_.size()));
            if (!archive_.readAt(offset, input_.data(), n)) return EntryData::Damaged;
            offset += n;
            remaining -= n;
            stream.next_in = input_.data();
            stream.avail_in = static_cast<uInt>(n);
            advance_(n);
        }
        stream.next_out = output_.data();
        stream.avail_out = static_cast<uInt>(output_.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR: no progress with all the data read, so it ends before the stream does.
        if (rc != Z_OK && rc != Z_STREAM_END) return EntryData::Damaged;
        if (!take(output_.data(), output_.size() - stream.avail_out)) return EntryData::SinkFailed;
    }
    advance_(remaining);
    return EntryData::Sound;
}

}  // namespace bv::zip
