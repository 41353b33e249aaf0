#pragma once
// Whole-buffer deflate and inflate (libdeflate), and the CRC-32 of zip entries.
//
// A file up to WholeBufferBound() bytes is compressed as one buffer into one complete deflate
// stream; a larger one goes through ChunkDeflater (zlib) in pieces, so memory stays flat
// whatever the size of the files. An entry that declares at most the bound, in both its sizes,
// is inflated the same way into a buffer of its exact size; any other through zlib's inflate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace bv::zip {

// Files and entries up to this many bytes are handled as one buffer (8 MiB unless set).
std::uint64_t WholeBufferBound();
// Changes the bound for the whole process. Tests set a small one to work the piecewise path
// with small files; 0 sends every file and entry through it.
void SetWholeBufferBound(std::uint64_t bytes);

// CRC-32 as zip uses it; `crc` is the value of the bytes before (0 at the start).
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

// The library's compression level for the engine's level 1..9: 1 to 8 keep their meaning,
// 9 is the level that gives archives no larger than Info-ZIP's -9 in a fraction of its time.
int WholeBufferLevel(int level);

class WholeDeflater {
public:
    explicit WholeDeflater(int level);  // the engine's level, 1..9
    ~WholeDeflater();
    WholeDeflater(const WholeDeflater&) = delete;
    WholeDeflater& operator=(const WholeDeflater&) = delete;

    // Replaces `out` with one raw deflate stream of the buffer. False (and `out` empty) when
    // that would not be smaller than the buffer: it is then better stored.
    bool compress(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out);

private:
    libdeflate_compressor* compressor_;
    // Where the library writes, kept between calls: only the pages it fills are ever touched.
    std::unique_ptr<unsigned char[]> scratch_;
    std::size_t scratchSize_ = 0;
};

class WholeInflater {
public:
    WholeInflater();
    ~WholeInflater();
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;

    // True when `data` starts with one raw deflate stream that inflates to exactly `size` bytes
    // (written to `out`); false for damaged data and for any other size.
    bool inflateExact(const unsigned char* data, std::size_t dataSize, unsigned char* out, std::size_t size);

private:
    libdeflate_decompressor* decompressor_;
};

// True when an entry of these sizes is inflated as one buffer.
bool InflatedWhole(std::uint64_t size, std::uint64_t compressedSize);

}  // namespace bv::zip
