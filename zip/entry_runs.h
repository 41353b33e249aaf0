#pragma once
// Threads that read an archive take runs of neighbouring entries, so each reads its own
// stretch of the file through its own read window.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bv::zip {

// Cuts `count` entries into runs of up to `maxEntries` entries or `maxBytes` bytes of data
// (`bytesOf(i)`) each: the first index of every run, then `count`.
template <typename BytesOf>
std::vector<std::size_t> RunsOf(std::size_t count, std::uint64_t maxBytes, std::size_t maxEntries, BytesOf bytesOf) {
    std::vector<std::size_t> runs;
    std::uint64_t bytes = maxBytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes >= maxBytes || i - runs.back() >= maxEntries) {
            runs.push_back(i);
            bytes = 0;
        }
        bytes += bytesOf(i);
    }
    runs.push_back(count);
    return runs;
}

}  // namespace bv::zip
