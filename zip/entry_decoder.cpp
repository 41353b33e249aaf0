/*
 * Unpacks one archive entry at a time and reports how sound its data was. The data flows from a
 * source, which reads the archive or a decrypted buffer, through one of three decoders (stored,
 * inflated whole, inflated block by block) into a wrapper that counts size and CRC before calling
 * the caller's sink. Encrypted entries put key derivation, authentication and decryption in front
 * of the same decoders. Buffers, the inflate stream and the prepared keys are shared between
 * calls, so calls on one object must not overlap.
 */
#include "entry_decoder.h"

#include "aes_entry.h"
#include "aes_format.h"
#include "crypto.h"
#include "zip_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace bv::zip {

namespace {

// Size of the reads and of the inflate output when streaming; it also sets how much work passes
// between two polls of the stop callback.
constexpr std::size_t kBlock = 256 * 1024;

}  // namespace

EntryDecoder::EntryDecoder(ReadWindow& archive, std::function<bool()> stopping, std::function<void(std::uint64_t)> advance,
                           std::string_view password, aes::KeyMemo* keys)
    : archive_(archive), stopping_(std::move(stopping)), advance_(std::move(advance)), password_(password), keys_(keys),
      input_(kBlock), output_(kBlock) {}

EntryDecoder::~EntryDecoder() {
    if (stream_) {
        inflateEnd(stream_);
        delete stream_;
    }
    std::fill(password_.begin(), password_.end(), '\0');
}

// The returned function keeps its own offset and moves it on after each successful read, so calls
// must ask for the bytes in order. With `counted` false nothing is reported as progress, which
// lets the same bytes be read twice and counted once.
EntryDecoder::Source EntryDecoder::archiveSource(std::uint64_t offset, bool counted) {
    return [this, offset, counted](unsigned char* out, std::size_t size) mutable {
        if (!archive_.readAt(offset, out, size)) return false;
        offset += size;
        if (counted) advance_(size);
        return true;
    };
}

// The coding is settled before the archive is touched, then the data is located and decoded, and
// size and CRC are judged last. The sink may therefore already hold data when the answer is
// Damaged.
EntryData EntryDecoder::decode(const DirectoryEntry& entry, const DataSink& sink, bool codeFirst) {
    std::uint64_t offset = 0;
    aes::Field field;
    switch (aes::CodingOf(entry, &field)) {
    case aes::Coding::Plain: break;
    case aes::Coding::Aes: break;
    case aes::Coding::Unsupported: return EntryData::Unsupported;
    case aes::Coding::Damaged: return EntryData::Damaged;
    }
    if (!DataOffset(archive_, entry, offset)) return EntryData::Damaged;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    bool overflow = false;
    // More data than announced is damage, never handed on.
    DataSink take = [&](const unsigned char* data, std::size_t size) {
        if (size == 0) return true;
        // Checked before the sink is called: with 100 bytes announced and 90 produced, a block of
        // 20 is refused whole and none of it is passed on.
        if (produced + size > entry.size) {
            overflow = true;
            return false;
        }
        crc = Crc32(crc, data, size);
        produced += size;
        return sink(data, size);
    };
    bool isAes = entry.method == aes::kMethod;
    EntryData result = isAes ? decodeAes(offset, entry, take, codeFirst)
                             : decodeData(archiveSource(offset, true), entry.compressedSize, entry.method, entry, take);
    // Has to come before the test of `result`: the refusal in `take` looks to the decoders like a
    // failing sink, and would otherwise be reported as SinkFailed.
    if (overflow) return EntryData::Damaged;
    if (result != EntryData::Sound) return result;
    // AE-2 leaves the CRC out on purpose: the code stands for it.
    bool crcKept = !isAes || field.vendorVersion == 1;
    return produced == entry.size && (!crcKept || crc == entry.crc) ? EntryData::Sound : EntryData::Damaged;
}

// Leaves the cipher ready in `cipher_` and marks it with the entry's local header offset.
// decodeAes calls this as well, so calling it beforehand is optional and then saves the second
// derivation.
EntryData EntryDecoder::prepare(const DirectoryEntry& entry) {
    aes::Field field;
    switch (aes::CodingOf(entry, &field)) {
    case aes::Coding::Plain: return EntryData::Sound;
    case aes::Coding::Aes: break;
    case aes::Coding::Unsupported: return EntryData::Unsupported;
    case aes::Coding::Damaged: return EntryData::Damaged;
    }
    if (preparedAt_ == entry.localOffset && cipher_) return EntryData::Sound;
    // The old keys and their mark go first, so that no early return below can leave keys that seem
    // to belong to this entry.
    cipher_.reset();
    preparedAt_ = ~std::uint64_t{0};
    if (password_.empty()) return EntryData::PasswordNeeded;
    std::uint64_t offset = 0;
    const std::size_t saltSize = aes::SaltSize(field.strength);
    // The salt and the password check lie next to each other at the start of the data and are read
    // in one go; the check then begins at `head_ + saltSize`.
    if (!DataOffset(archive_, entry, offset) || !archive_.readAt(offset, head_, saltSize + aes::kCheckSize))
        return EntryData::Damaged;
    cipher_.emplace(password_, head_, field.strength, keys_);
    if (!cipher_->ok()) throw std::runtime_error("the system's cryptography is not available");
    if (!crypto::SameBytes(cipher_->check(), head_ + saltSize, aes::kCheckSize)) {
        cipher_.reset();
        return EntryData::PasswordWrong;
    }
    preparedAt_ = entry.localOffset;
    return EntryData::Sound;
}

// The entry's bytes are laid out as salt, password check, encrypted data, code. Small data is
// verified in memory and then decoded; larger data is decrypted while it is decoded, with the code
// compared before or after, depending on `codeFirst`.
EntryData EntryDecoder::decodeAes(std::uint64_t offset, const DirectoryEntry& entry, const DataSink& take, bool codeFirst) {
    aes::Field field;
    aes::CodingOf(entry, &field);
    if (stopping_()) return EntryData::Cancelled;
    if (EntryData ready = prepare(entry); ready != EntryData::Sound) return ready;
    // Used once: the next entry, or this one read again, derives its keys anew.
    preparedAt_ = ~std::uint64_t{0};
    aes::EntryCipher& cipher = *cipher_;
    const std::size_t saltSize = aes::SaltSize(field.strength);
    advance_(saltSize + aes::kCheckSize);

    const std::uint64_t dataOffset = offset + saltSize + aes::kCheckSize;
    const std::uint64_t dataSize = entry.compressedSize - aes::Overhead(field.strength);
    unsigned char stored[aes::kCodeSize];
    // The stored code is fetched before the data, so an archive cut off before its end fails here,
    // with nothing handed to the sink.
    if (!archive_.readAt(dataOffset + dataSize, stored, sizeof stored)) return EntryData::Damaged;
    auto codeRight = [&](aes::EntryCipher& c) {
        unsigned char computed[aes::kCodeSize];
        return c.code(computed) && crypto::SameBytes(computed, stored, aes::kCodeSize);
    };

    if (dataSize <= WholeBufferBound()) {
        // Read whole: the code is checked before anything is handed on.
        sealed_.resize(static_cast<std::size_t>(dataSize));
        if (!archive_.readAt(dataOffset, sealed_.data(), sealed_.size())) return EntryData::Damaged;
        advance_(dataSize + aes::kCodeSize);
        // The code is computed over the encrypted bytes, so authenticate must see the buffer
        // before decrypt overwrites it in place.
        if (!cipher.authenticate(sealed_.data(), sealed_.size()) || !codeRight(cipher) ||
            !cipher.decrypt(sealed_.data(), sealed_.size()))
            return EntryData::Damaged;
        std::size_t at = 0;
        // Serves the decrypted buffer as a source, so the decoders need not know where their bytes
        // come from. They copy into their own buffers, which is why `sealed_` must stay apart from
        // `wholeInput_` and `input_`.
        Source inMemory = [&](unsigned char* out, std::size_t size) {
            if (size > sealed_.size() - at) return false;
            std::memcpy(out, sealed_.data() + at, size);
            at += size;
            return true;
        };
        return decodeData(inMemory, dataSize, field.method, entry, take);
    }

    if (codeFirst) {
        // A first pass over the encrypted bytes for the code alone; the second pass, which
        // decrypts, counts the code again with the same keys.
        Source read = archiveSource(dataOffset, false);
        for (std::uint64_t left = dataSize; left > 0;) {
            if (stopping_()) return EntryData::Cancelled;
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, input_.size()));
            if (!read(input_.data(), n) || !cipher.authenticate(input_.data(), n)) return EntryData::Damaged;
            left -= n;
        }
        // The code must be restarted before the second pass, otherwise that pass would add its
        // bytes to those already counted and the final comparison would fail.
        if (!codeRight(cipher) || !cipher.restartCode()) return EntryData::Damaged;
    }
    Source archive = archiveSource(dataOffset, true);
    Source opened = [&](unsigned char* out, std::size_t size) {
        // Each block is authenticated while still encrypted and then decrypted in place; a failed
        // step makes the decoder answer Damaged.
        return archive(out, size) && cipher.authenticate(out, size) && cipher.decrypt(out, size);
    };
    EntryData result = decodeData(opened, dataSize, field.method, entry, take);
    if (result != EntryData::Sound) return result;
    advance_(aes::kCodeSize);
    // This comparison also catches deflate data that ends early: blocks never fetched are missing
    // from the computed code. Without `codeFirst` the sink has had the data by now, so the caller
    // must not keep it on Damaged.
    return codeRight(cipher) ? EntryData::Sound : EntryData::Damaged;
}

// Whatever is not stored is treated as deflate data, so the method must have been settled before
// this call. `compressedSize` is the size of the data alone, without the extra bytes of an
// encrypted entry.
EntryData EntryDecoder::decodeData(const Source& source, std::uint64_t compressedSize, std::uint16_t method,
                                   const DirectoryEntry& entry, const DataSink& take) {
    if (method == format::kMethodStored) return decodeStored(source, compressedSize, entry, take);
    if (InflatedWhole(entry.size, compressedSize)) return decodeWhole(source, compressedSize, entry, take);
    return decodeStream(source, compressedSize, take);
}

EntryData EntryDecoder::decodeStored(const Source& source, std::uint64_t compressedSize, const DirectoryEntry& entry,
                                     const DataSink& take) {
    // Stored data is its own output, so differing sizes are damage and are found before any read.
    // An empty entry passes through the loop untouched: it is Sound without a call to the sink.
    if (compressedSize != entry.size) return EntryData::Damaged;
    std::uint64_t remaining = compressedSize;
    while (remaining > 0) {
        if (stopping_()) return EntryData::Cancelled;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input_.size()));
        if (!source(input_.data(), n)) return EntryData::Damaged;
        remaining -= n;
        if (!take(input_.data(), n)) return EntryData::SinkFailed;
    }
    return EntryData::Sound;
}

// Needs memory for both the compressed and the unpacked data at once, and polls for a stop once,
// at the start. The sink gets the entry in a single block, after inflating has succeeded.
EntryData EntryDecoder::decodeWhole(const Source& source, std::uint64_t compressedSize, const DirectoryEntry& entry,
                                    const DataSink& take) {
    if (stopping_()) return EntryData::Cancelled;
    wholeInput_.resize(static_cast<std::size_t>(compressedSize));
    wholeOutput_.resize(static_cast<std::size_t>(entry.size));
    if (!source(wholeInput_.data(), wholeInput_.size())) return EntryData::Damaged;
    if (!wholeInflater_.inflateExact(wholeInput_.data(), wholeInput_.size(), wholeOutput_.data(), wholeOutput_.size()))
        return EntryData::Damaged;
    return take(wholeOutput_.data(), wholeOutput_.size()) ? EntryData::Sound : EntryData::SinkFailed;
}

EntryData EntryDecoder::decodeStream(const Source& source, std::uint64_t compressedSize, const DataSink& take) {
    // One inflate stream is made on first use and reset for each later entry. The -15 selects raw
    // deflate data with a 32 KiB window, without a zlib header or checksum.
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
    // An entry that stopped midway may have left unread input behind; without this its bytes would
    // be fed to the next entry.
    stream.avail_in = 0;
    std::uint64_t remaining = compressedSize;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (stopping_()) return EntryData::Cancelled;
        // With all the data read, inflate may still hold output for the next calls.
        if (stream.avail_in == 0 && remaining > 0) {
            // `next_in` points into `input_`, so the buffer is refilled once inflate has used all
            // of it. 600 KiB of compressed data arrive as 256, 256 and 88 KiB.
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input_.size()));
            if (!source(input_.data(), n)) return EntryData::Damaged;
            remaining -= n;
            stream.next_in = input_.data();
            stream.avail_in = static_cast<uInt>(n);
        }
        stream.next_out = output_.data();
        stream.avail_out = static_cast<uInt>(output_.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR: no progress with all the data read, so it ends before the stream does.
        if (rc != Z_OK && rc != Z_STREAM_END) return EntryData::Damaged;
        // A round may produce nothing, so the size passed can be 0; `take` accepts that without
        // calling the sink.
        if (!take(output_.data(), output_.size() - stream.avail_out)) return EntryData::SinkFailed;
    }
    advance_(remaining);
    return EntryData::Sound;
}

}  // namespace bv::zip
