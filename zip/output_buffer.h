#pragma once
// Buffered sequential writing of the archive, with the two moves back the writer needs:
// filling in a header written earlier, and dropping an entry that could not be finished.
#include "file_system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bv::zip {

class OutputBuffer {
public:
    explicit OutputBuffer(File& file) : file_(file) { buffer_.reserve(kCapacity); }

    std::uint64_t position() const { return start_ + buffer_.size(); }
    bool write(const void* data, std::size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written at `offset` (offset + size <= position()).
    bool patch(std::uint64_t offset, const std::string& bytes);
    // Forgets everything from `offset` on; the next write goes there.
    bool rewind(std::uint64_t offset);
    // Writes what is buffered and cuts the file at position().
    bool finish();

private:
    bool flush();

    static constexpr std::size_t kCapacity = 1 << 20;
    File& file_;
    std::vector<unsigned char> buffer_;
    std::uint64_t start_ = 0;  // file offset of buffer_[0]
};

}  // namespace bv::zip
