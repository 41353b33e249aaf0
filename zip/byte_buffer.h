#pragma once
// A byte vector for the engine's large buffers (pieces of files, their deflated data).
// Growth leaves the new room unwritten, and room of a MiB or more comes straight from the
// system's pages: a buffer sized for the worst case costs memory only for the pages written
// into it, and once freed its memory goes back to the system at once instead of staying with
// the heap, so memory follows the bytes in flight and not the largest moment of the run.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace bv::zip {

// Whole pages from the system, zero-filled and not yet in memory (null when refused).
void* AllocatePages(std::size_t bytes);
void FreePages(void* pages, std::size_t bytes);

template <typename T>
struct BufferAllocator {
    using value_type = T;
    static constexpr std::size_t kPagesFrom = 1 << 20;

    BufferAllocator() = default;
    template <typename U>
    BufferAllocator(const BufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < kPagesFrom) return std::allocator<T>().allocate(n);
        void* pages = AllocatePages(n * sizeof(T));
        if (!pages) throw std::bad_alloc();
        return static_cast<T*>(pages);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kPagesFrom) return std::allocator<T>().deallocate(p, n);
        FreePages(p, n * sizeof(T));
    }

    // Value-initialisation (what resize asks for) becomes default-initialisation: for bytes, nothing.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const BufferAllocator<U>&) const noexcept {
        return true;
    }
};

using ByteBuffer = std::vector<unsigned char, BufferAllocator<unsigned char>>;

}  // namespace bv::zip
