#pragma once
// Reads of an archive through one window of a few hundred KiB. Headers and small entries read
// in archive order then cost one system call per window instead of two or three per entry;
// on Windows every read of a file passes through the file system's filters, so per-entry
// reads cost far more there than the bytes they fetch.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_system.h"

namespace bv::zip {

class ReadWindow {
public:
    static constexpr std::size_t kDefaultSize = 256 * 1024;

    // `fileSize`: the archive's size; nothing past it is ever asked of the file.
    ReadWindow(File& file, std::uint64_t fileSize, std::size_t size = kDefaultSize);

    // Exactly `size` bytes at `offset`; false when they cannot be read (past the end included).
    // Reads of half a window or more go straight to the file.
    bool readAt(std::uint64_t offset, void* out, std::size_t size);

private:
    File& file_;
    std::uint64_t fileSize_;
    std::vector<unsigned char> buffer_;
    std::uint64_t start_ = 0;  // file offset of buffer_[0]
    std::size_t filled_ = 0;   // bytes of buffer_ that hold the file's data
};

}  // namespace bv::zip
