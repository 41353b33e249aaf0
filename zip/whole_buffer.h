#pragma once
// Whole-buffer deflate and inflate (libdeflate), and the CRC-32 of zip entries.
//
// A file up to WholeBufferBound() bytes is compressed as one buffer into one complete deflate
// stream; a larger one in pieces of PieceSize() bytes, each compressed as one buffer and joined
// into one stream (piece_join.h), so memory stays flat whatever the size of the files. An entry
// that declares at most the bound, in both its sizes, is inflated as one buffer into a buffer
// of its exact size; any other through zlib's inflate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_buffer.h"

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace bv::zip {

// Files and entries up to this many bytes are handled as one buffer (8 MiB unless set).
std::uint64_t WholeBufferBound();
// Changes the bound for the whole process. Tests set a small one to work the piecewise path
// with small files; 0 sends every file and entry through it.
void SetWholeBufferBound(std::uint64_t bytes);
// The size of the pieces of a file over the bound: a quarter of the bound, from 4 KiB to 2 MiB.
// Each piece starts without the history of the one before, which costs a little size at the
// start of each (about 0.1 % with pieces of 2 MiB).
std::size_t PieceSize();

// CRC-32 as zip uses it; `crc` is the value of the bytes before (0 at the start).
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

// The library's compression level for the engine's level 1..9. Levels 1 to 7 are the
// library's own (lower is faster and larger); 8 and 9 give 7 too: it already makes archives
// smaller than Info-ZIP's -9, in a fraction of its time, while the library's 8 and 9 take
// about twice as long again (three times on repetitive logs) for well under 1 % less.
int WholeBufferLevel(int level);

class WholeDeflater {
public:
    explicit WholeDeflater(int level);  // the engine's level, 1..9
    ~WholeDeflater();
    WholeDeflater(const WholeDeflater&) = delete;
    WholeDeflater& operator=(const WholeDeflater&) = delete;

    // Replaces `out` with one raw deflate stream of the buffer. False (and `out` empty) when
    // that would not be smaller than the buffer: it is then better stored.
    bool compress(const unsigned char* data, std::size_t size, ByteBuffer& out);

    // One piece of a longer stream: as compress, but a piece that is not the last is left open
    // (LeaveStreamOpen), so the next piece's data follows it directly.
    bool compressPiece(const unsigned char* data, std::size_t size, bool last, ByteBuffer& out);

    // True when a quick deflate of a sample from the middle shrinks it by less than 1/64:
    // data already compressed (media, archives, encrypted data), not worth the full level.
    bool looksIncompressible(const unsigned char* data, std::size_t size);

private:
    libdeflate_compressor* compressor_;
    libdeflate_compressor* probe_;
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
