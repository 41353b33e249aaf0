#include "counter_mode.h"

#include <algorithm>
#include <cstring>

namespace bv::crypto {

bool CounterMode::apply(unsigned char* data, std::size_t size) {
    while (size > 0) {
        if (used_ == made_) {
            // Whole blocks of key stream at once: one call for many blocks runs at the cipher's speed.
            std::size_t blocks = std::min<std::size_t>(kBlocks, (size + 15) / 16);
            for (std::size_t b = 0; b < blocks; ++b) {
                std::uint64_t value = ++counter_;
                unsigned char* block = stream_ + b * 16;
                for (int i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(value >> (8 * i));
                std::memset(block + 8, 0, 8);
            }
            if (!aes_.encrypt(stream_, stream_, blocks)) return false;
            used_ = 0;
            made_ = blocks * 16;
        }
        std::size_t now = std::min(size, made_ - used_);
        // Eight bytes at a time: the compiler cannot know that data and stream_ never overlap.
        std::size_t i = 0;
        for (; i + 8 <= now; i += 8) {
            std::uint64_t word, key;
            std::memcpy(&word, data + i, 8);
            std::memcpy(&key, stream_ + used_ + i, 8);
            word ^= key;
            std::memcpy(data + i, &word, 8);
        }
        for (; i < now; ++i) data[i] ^= stream_[used_ + i];
        used_ += now;
        data += now;
        size -= now;
    }
    return true;
}

}  // namespace bv::crypto
