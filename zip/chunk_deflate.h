#pragma once
// Deflates a file in independent pieces that join into one raw deflate stream, so several
// threads can compress one large file (each piece is primed with the 32 KiB before it, so
// the result is nearly as small as one stream). Pieces that do not compress are emitted
// as stored blocks at once, without spending level-9 time on them.
#include <cstddef>
#include <vector>

#include <zlib.h>

namespace bv::zip {

struct ChunkSource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    const unsigned char* dictionary = nullptr;  // the bytes just before `data` (at most 32 KiB used)
    std::size_t dictionarySize = 0;
    bool last = false;  // the piece ends the stream
};

class ChunkDeflater {
public:
    explicit ChunkDeflater(int level);
    ~ChunkDeflater();
    ChunkDeflater(const ChunkDeflater&) = delete;
    ChunkDeflater& operator=(const ChunkDeflater&) = delete;

    // Replaces `out` with the deflate data of the piece. A piece that is not the last ends
    // on a byte boundary (sync flush), so the next piece's data can follow directly.
    void compress(const ChunkSource& source, std::vector<unsigned char>& out);

    // True when a quick deflate of a sample from the middle shrinks it by less than 1/64:
    // data already compressed, not worth level-9 time.
    bool looksIncompressible(const unsigned char* data, std::size_t size);

private:

    int level_;
    z_stream main_ {};
    z_stream probe_ {};
    std::vector<unsigned char> probeOut_;
};

// Appends `size` bytes as deflate stored blocks (the last one final when `last`).
void AppendStoredBlocks(const unsigned char* data, std::size_t size, bool last, std::vector<unsigned char>& out);

}  // namespace bv::zip
