/*
 * Reserves and commits pages together; MEM_RELEASE requires size 0, so FreePages ignores its size.
 */
#include "byte_buffer.h"

#include <windows.h>

namespace bv::zip {

void* AllocatePages(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void FreePages(void* pages, std::size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace bv::zip
