/*
 * Turns one piece of a file into raw deflate data that can be joined to its neighbours' data. A
 * sample is tried first on a second, fast stream; a piece that hardly shrinks is copied out as
 * stored blocks, and the rest goes through the main stream, primed with the bytes before it. Both
 * streams live as long as the object and are reset before each use, so one object must not be used
 * by two threads at once.
 */
#include "chunk_deflate.h"

#include <algorithm>
#include <stdexcept>

namespace bv::zip {

namespace {

constexpr std::size_t kWindow = 32768;
// A sample of each piece is deflated quickly first; when it shrinks by less than 1/64 the
// piece is taken as already compressed (media, archives, encrypted data).
constexpr std::size_t kProbeSize = 16384;
constexpr std::size_t kMinSizeToProbe = 2 * kProbeSize;

}  // namespace

ChunkDeflater::ChunkDeflater(int level) : level_(level) {
    if (deflateInit2(&main_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    if (deflateInit2(&probe_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        deflateEnd(&main_);
        throw std::runtime_error("deflateInit2 failed");
    }
    probeOut_.resize(deflateBound(&probe_, kProbeSize) + 64);
}

ChunkDeflater::~ChunkDeflater() {
    deflateEnd(&main_);
    deflateEnd(&probe_);
}

bool ChunkDeflater::looksIncompressible(const unsigned char* data, std::size_t size) {
    if (size < kMinSizeToProbe) return false;
    // Sample from the middle of the piece: file headers are often more regular than the body.
    const unsigned char* sample = data + (size - kProbeSize) / 2;
    deflateReset(&probe_);
    probe_.next_in = const_cast<unsigned char*>(sample);
    probe_.avail_in = static_cast<uInt>(kProbeSize);
    probe_.next_out = probeOut_.data();
    probe_.avail_out = static_cast<uInt>(probeOut_.size());
    deflate(&probe_, Z_FINISH);
    std::size_t produced = probeOut_.size() - probe_.avail_out;
    // For the 16384 bytes sampled the limit is 16384 - 256 = 16128: that many bytes produced, or
    // more, count as incompressible.
    return produced >= kProbeSize - kProbeSize / 64;
}

// Cuts the data into blocks of up to 65535 bytes, the most a 16-bit length can hold, each behind a
// 5-byte header. The output so far must end on a byte boundary, because the header is written as
// whole bytes. The loop body runs at least once, so an empty last piece still yields the final
// block that ends the stream.
void AppendStoredBlocks(const unsigned char* data, std::size_t size, bool last, std::vector<unsigned char>& out) {
    do {
        std::size_t n = std::min<std::size_t>(size, 65535);
        bool final = last && n == size;
        out.push_back(final ? 1 : 0);
        out.push_back(static_cast<unsigned char>(n & 0xFF));
        out.push_back(static_cast<unsigned char>(n >> 8));
        // The length is repeated with its bits inverted, as the format requires: 34465 is written
        // A1 86, then 5E 79.
        out.push_back(static_cast<unsigned char>(~n & 0xFF));
        out.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
        out.insert(out.end(), data, data + n);
        data += n;
        size -= n;
    } while (size > 0);
}

void ChunkDeflater::compress(const ChunkSource& source, std::vector<unsigned char>& out) {
    out.clear();
    if (looksIncompressible(source.data, source.size)) {
        // Five header bytes for each block: 100000 bytes make 100000 / 65535 + 1 = 2 blocks, so 10
        // bytes are added.
        out.reserve(source.size + (source.size / 65535 + 1) * 5);
        AppendStoredBlocks(source.data, source.size, source.last, out);
        return;
    }
    deflateReset(&main_);
    if (source.dictionarySize > 0) {
        std::size_t n = std::min(source.dictionarySize, kWindow);
        // Takes the tail of the dictionary, the bytes nearest to the data. This has to come after
        // the reset, which forgets any dictionary, and before the first deflate call.
        deflateSetDictionary(&main_, source.dictionary + source.dictionarySize - n, static_cast<uInt>(n));
    }
    out.resize(deflateBound(&main_, source.size) + 64);
    main_.next_in = const_cast<unsigned char*>(source.data);
    main_.avail_in = static_cast<uInt>(source.size);
    main_.next_out = out.data();
    main_.avail_out = static_cast<uInt>(out.size());
    int flush = source.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = deflate(&main_, flush);
    // The bound leaves room for everything, so one call finishes the piece.
    if ((source.last && rc != Z_STREAM_END) || (!source.last && (rc != Z_OK || main_.avail_in != 0)) ||
        main_.avail_out == 0)
        throw std::runtime_error("deflate failed");
    out.resize(out.size() - main_.avail_out);
}

}  // namespace bv::zip
