/*
 * Maps private, zero-filled pages with mmap, and turns MAP_FAILED into null so callers test one
 * value.
 */
#include "byte_buffer.h"

#include <sys/mman.h>

namespace bv::zip {

void* AllocatePages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void FreePages(void* pages, std::size_t bytes) { munmap(pages, bytes); }

}  // namespace bv::zip
