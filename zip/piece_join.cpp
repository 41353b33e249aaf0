#include "piece_join.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace bv::zip {

namespace {

// Where the last block of a raw deflate stream starts and where the stream ends, in bits from
// its first byte, found by inflating it block by block (zlib stops at every block boundary
// when asked, and says how many bits of the last byte it took are still unused).
struct StreamBounds {
    std::uint64_t lastBlockBit = 0;
    std::uint64_t endBit = 0;
};

bool FindBounds(const ByteBuffer& stream, StreamBounds& bounds) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    unsigned char sink[32768];  // the data itself is not wanted
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    auto bitsTaken = [&] { return std::uint64_t{z.total_in} * 8 - static_cast<unsigned>(z.data_type & 7); };
    bool ended = false, found = false;
    for (;;) {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        int rc = inflate(&z, Z_BLOCK);
        if (rc == Z_STREAM_END) {
            found = ended && z.avail_in == 0;  // nothing after the stream
            break;
        }
        if (rc != Z_OK) break;
        // Stopped at a block boundary: after the final block this is the stream's end, after
        // any other the place where the next block starts.
        if ((z.data_type & 128) != 0) {
            if ((z.data_type & 64) != 0) {
                bounds.endBit = bitsTaken();
                ended = true;
            } else {
                bounds.lastBlockBit = bitsTaken();
            }
        }
    }
    inflateEnd(&z);
    return found;
}

}  // namespace

bool LeaveStreamOpen(ByteBuffer& stream) {
    if (stream.size() > 0xFFFFFFFFu) return false;
    StreamBounds bounds;
    if (!FindBounds(stream, bounds)) return false;
    stream[bounds.lastBlockBit / 8] &= static_cast<unsigned char>(~(1u << (bounds.lastBlockBit % 8)));
    // An empty stored block: three zero header bits, zero bits up to the byte boundary, then
    // LEN 0 and NLEN 0xFFFF.
    std::uint64_t headerEnd = bounds.endBit + 3;
    std::size_t bytes = static_cast<std::size_t>((headerEnd + 7) / 8);
    stream.resize(bytes, 0);
    for (std::uint64_t bit = bounds.endBit; bit < std::uint64_t{bytes} * 8; ++bit)
        stream[bit / 8] &= static_cast<unsigned char>(~(1u << (bit % 8)));
    const unsigned char emptyStored[] = {0x00, 0x00, 0xFF, 0xFF};
    stream.insert(stream.end(), std::begin(emptyStored), std::end(emptyStored));
    return true;
}

void AppendStoredBlocks(const unsigned char* data, std::size_t size, bool last, ByteBuffer& out) {
    do {
        std::size_t n = std::min<std::size_t>(size, 65535);
        bool final = last && n == size;
        out.push_back(final ? 1 : 0);
        out.push_back(static_cast<unsigned char>(n & 0xFF));
        out.push_back(static_cast<unsigned char>(n >> 8));
        out.push_back(static_cast<unsigned char>(~n & 0xFF));
        out.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
        out.insert(out.end(), data, data + n);
        data += n;
        size -= n;
    } while (size > 0);
}

}  // namespace bv::zip
