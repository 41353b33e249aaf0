#pragma once
// A byte vector whose growth leaves the new room unwritten. A buffer sized for the worst case
// (the output of a deflate, a piece of a file about to be read) then costs memory only for
// the pages actually written into it.
#include <memory>
#include <vector>

namespace bv::zip {

template <typename T>
struct NoFillAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = NoFillAllocator<U>;
    };
    NoFillAllocator() = default;
    template <typename U>
    NoFillAllocator(const NoFillAllocator<U>&) noexcept {}

    // Value-initialisation (what resize asks for) becomes default-initialisation: for bytes, nothing.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<unsigned char, NoFillAllocator<unsigned char>>;

}  // namespace bv::zip
