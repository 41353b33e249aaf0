#pragma once
// Reads one entry's data through a read window and hands it, unpacked, to a sink in order,
// checking its size and CRC on the way. Restore writes what it is handed; the check only
// looks at the result. One decoder serves one thread, entry after entry.
//
// Entries in zip's AES format are read with the password given: the password check after the
// salt is compared before any data is read, and the code after the data is checked over all
// of it. An entry of up to WholeBufferBound() bytes is read whole and its code checked before
// the sink gets a byte; a larger one is streamed, unless the caller asks for the code first
// (then its data is read twice).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aes_entry.h"
#include "byte_buffer.h"
#include "read_window.h"
#include "whole_buffer.h"
#include "zip_directory.h"

struct z_stream_s;

namespace bv::zip {

enum class EntryData {
    Sound,           // every byte handed over, size and CRC (or code) right
    Damaged,         // unreadable, does not inflate, or size, CRC or code wrong (the sink may have had some of it)
    Cancelled,       // `stopping` said so between blocks
    SinkFailed,      // the sink returned false
    Unsupported,     // a method or an encryption this reader does not know
    PasswordNeeded,  // encrypted, and no password was given (nothing read)
    PasswordWrong,   // the password check says another password (no data read)
};

// Hands a block of unpacked data on; false stops the entry (SinkFailed).
using DataSink = std::function<bool(const unsigned char* data, std::size_t size)>;

class EntryDecoder {
public:
    // `stopping` is polled between blocks; `advance` gets the archive bytes read. `keys`, when
    // given, holds keys already derived from the password (see KeyMemo).
    EntryDecoder(ReadWindow& archive, std::function<bool()> stopping, std::function<void(std::uint64_t)> advance,
                 std::string_view password = {}, aes::KeyMemo* keys = nullptr);
    ~EntryDecoder();
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    // For an encrypted entry: derives its keys and compares the password check, reading only
    // the salt and the check; the next decode of the same entry uses them. Sound for an entry
    // that needs no password, else what decode would answer before reading any data.
    EntryData prepare(const DirectoryEntry& entry);

    // The entry's data. `codeFirst`: for an encrypted entry, the sink gets nothing before the
    // code of all its data has been found right.
    EntryData decode(const DirectoryEntry& entry, const DataSink& sink, bool codeFirst = false);

private:
    // Gives the next bytes of the (compressed) data in order.
    using Source = std::function<bool(unsigned char* out, std::size_t size)>;

    EntryData decodeAes(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take, bool codeFirst);
    EntryData decodeData(const Source& source, std::uint64_t compressedSize, std::uint16_t method,
                         const DirectoryEntry& entry, const DataSink& take);
    EntryData decodeStored(const Source& source, std::uint64_t compressedSize, const DirectoryEntry& entry,
                           const DataSink& take);
    EntryData decodeWhole(const Source& source, std::uint64_t compressedSize, const DirectoryEntry& entry,
                          const DataSink& take);
    EntryData decodeStream(const Source& source, std::uint64_t compressedSize, const DataSink& take);
    Source archiveSource(std::uint64_t offset, bool counted);

    ReadWindow& archive_;
    std::function<bool()> stopping_;
    std::function<void(std::uint64_t)> advance_;
    std::string password_;
    aes::KeyMemo* keys_;
    std::vector<unsigned char> input_, output_;
    z_stream_s* stream_ = nullptr;  // zlib's, made on first use
    WholeInflater wholeInflater_;
    ByteBuffer wholeInput_, wholeOutput_;  // entries inflated as one buffer
    ByteBuffer sealed_;                    // an encrypted entry read whole
    // The keys of the entry prepared last, and its salt and check.
    std::optional<aes::EntryCipher> cipher_;
    std::uint64_t preparedAt_ = ~std::uint64_t{0};  // that entry's local header offset
    unsigned char head_[16 + aes::kCheckSize] = {};
};

}  // namespace bv::zip
