#include "whole_buffer.h"

#include "piece_join.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <new>

namespace bv::zip {

namespace {

std::atomic<std::uint64_t> wholeBufferBound{8ull << 20};

}  // namespace

std::uint64_t WholeBufferBound() { return wholeBufferBound.load(std::memory_order_relaxed); }

void SetWholeBufferBound(std::uint64_t bytes) { wholeBufferBound.store(bytes, std::memory_order_relaxed); }

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
    return libdeflate_crc32(crc, data, size);
}

std::size_t PieceSize() {
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(WholeBufferBound() / 4, 4096, 2u << 20));
}

int WholeBufferLevel(int level) { return std::clamp(level, 1, 7); }

WholeDeflater::WholeDeflater(int level)
    : compressor_(libdeflate_alloc_compressor(WholeBufferLevel(level))), probe_(libdeflate_alloc_compressor(1)) {
    if (!compressor_ || !probe_) {
        libdeflate_free_compressor(compressor_);
        libdeflate_free_compressor(probe_);
        throw std::bad_alloc();
    }
}

WholeDeflater::~WholeDeflater() {
    libdeflate_free_compressor(compressor_);
    libdeflate_free_compressor(probe_);
}

bool WholeDeflater::compress(const unsigned char* data, std::size_t size, ByteBuffer& out) {
    out.clear();
    if (size <= 1) return false;
    // Room for one byte less than the input: the library gives up (returns 0) when it needs
    // more. The room is never filled beforehand, so only the pages written cost memory.
    out.resize(size - 1);
    out.resize(libdeflate_deflate_compress(compressor_, data, size, out.data(), out.size()));
    return !out.empty();
}

bool WholeDeflater::compressPiece(const unsigned char* data, std::size_t size, bool last, ByteBuffer& out) {
    if (!compress(data, size, out)) return false;
    if (last || LeaveStreamOpen(out)) return true;
    out.clear();
    return false;
}

bool WholeDeflater::looksIncompressible(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kSample = 16384;
    if (size < 2 * kSample) return false;
    // From the middle: file headers are often more regular than the body.
    const unsigned char* sample = data + (size - kSample) / 2;
    unsigned char out[kSample - kSample / 64];
    return libdeflate_deflate_compress(probe_, sample, kSample, out, sizeof out) == 0;
}

WholeInflater::WholeInflater() : decompressor_(libdeflate_alloc_decompressor()) {
    if (!decompressor_) throw std::bad_alloc();
}

WholeInflater::~WholeInflater() { libdeflate_free_decompressor(decompressor_); }

bool WholeInflater::inflateExact(const unsigned char* data, std::size_t dataSize, unsigned char* out, std::size_t size) {
    // Without a place for the actual size, the library succeeds only when it fills `size` exactly.
    return libdeflate_deflate_decompress(decompressor_, data, dataSize, out, size, nullptr) == LIBDEFLATE_SUCCESS;
}

bool InflatedWhole(std::uint64_t size, std::uint64_t compressedSize) {
    std::uint64_t bound = WholeBufferBound();
    return size <= bound && compressedSize <= bound;
}

}  // namespace bv::zip
