#pragma once
// The counter mode of zip's AES format: the key stream is AES of a 16-byte counter, written
// little-endian and starting at 1, and it is added (XOR) to the data. The same call encrypts
// and decrypts. Data may come in pieces of any size.
#include <cstddef>
#include <cstdint>

#include "crypto.h"

namespace bv::crypto {

class CounterMode {
public:
    CounterMode(const unsigned char* key, std::size_t keySize) : aes_(key, keySize) {}
    bool ok() const { return aes_.ok(); }
    // Adds the next `size` bytes of key stream to `data`.
    bool apply(unsigned char* data, std::size_t size);

private:
    static constexpr std::size_t kBlocks = 4096;  // key stream made this many blocks (64 KiB) at a time

    AesBlocks aes_;
    std::uint64_t counter_ = 0;  // blocks made so far (the next counter is this + 1)
    unsigned char stream_[kBlocks * 16];
    std::size_t used_ = sizeof stream_;  // bytes of stream_ already spent
    std::size_t made_ = sizeof stream_;  // bytes of stream_ that hold key stream
};

}  // namespace bv::crypto
