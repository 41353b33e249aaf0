#include "whole_buffer.h"

#include <libdeflate.h>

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

int WholeBufferLevel(int level) { return level >= 9 ? 9 : level; }

WholeDeflater::WholeDeflater(int level) : compressor_(libdeflate_alloc_compressor(WholeBufferLevel(level))) {
    if (!compressor_) throw std::bad_alloc();
}

WholeDeflater::~WholeDeflater() { libdeflate_free_compressor(compressor_); }

bool WholeDeflater::compress(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out) {
    out.clear();
    if (size <= 1) return false;
    if (scratchSize_ < size) {
        scratch_.reset(new unsigned char[size]);  // not filled: untouched pages cost no memory
        scratchSize_ = size;
    }
    // Room for one byte less than the input: the library gives up (returns 0) when it needs more.
    std::size_t produced = libdeflate_deflate_compress(compressor_, data, size, scratch_.get(), size - 1);
    out.assign(scratch_.get(), scratch_.get() + produced);
    return produced > 0;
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
