#pragma once
// Reads one entry's data through a read window and hands it, unpacked, to a sink in order,
// checking its size and CRC on the way. Restore writes what it is handed; the check only
// looks at the result. One decoder serves one thread, entry after entry.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "byte_buffer.h"
#include "read_window.h"
#include "whole_buffer.h"
#include "zip_directory.h"

struct z_stream_s;

namespace bv::zip {

enum class EntryData {
    Sound,       // every byte handed over, size and CRC right
    Damaged,     // unreadable, does not inflate, or size or CRC wrong (the sink may have had some of it)
    Cancelled,   // `stopping` said so between blocks
    SinkFailed,  // the sink returned false
};

// Hands a block of unpacked data on; false stops the entry (SinkFailed).
using DataSink = std::function<bool(const unsigned char* data, std::size_t size)>;

class EntryDecoder {
public:
    // `stopping` is polled between blocks; `advance` gets the archive bytes read.
    EntryDecoder(ReadWindow& archive, std::function<bool()> stopping, std::function<void(std::uint64_t)> advance);
    ~EntryDecoder();
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    // The entry's data, stored or deflated (the caller has checked the method). Every archive
    // byte of the entry is counted by `advance` once, also when it ends early but for a cancel.
    EntryData decode(const DirectoryEntry& entry, const DataSink& sink);

private:
    EntryData decodeStored(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take);
    EntryData decodeWhole(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take);
    EntryData decodeStream(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take);

    ReadWindow& archive_;
    std::function<bool()> stopping_;
    std::function<void(std::uint64_t)> advance_;
    std::vector<unsigned char> input_, output_;
    z_stream_s* stream_ = nullptr;  // zlib's, made on first use
    WholeInflater wholeInflater_;
    ByteBuffer wholeInput_, wholeOutput_;  // entries inflated as one buffer
};

}  // namespace bv::zip
