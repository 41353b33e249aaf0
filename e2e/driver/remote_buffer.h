#pragma once
// Memory inside the program under test, for control messages whose pointers Windows does not
// carry across processes (tab control items and rectangles).
#include <windows.h>

#include <cstddef>

#include "win/unique_handle.h"

namespace bvdrive {

class RemoteBuffer {
public:
    RemoteBuffer(HWND owner, size_t size);
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer();

    explicit operator bool() const { return base_ != nullptr; }
    // Address inside the other process, offset bytes from the start.
    void* At(size_t offset) const { return static_cast<char*>(base_) + offset; }
    bool Write(size_t offset, const void* data, size_t size) const;
    bool Read(size_t offset, void* data, size_t size) const;

private:
    bv::UniqueHandle process_;
    void* base_ = nullptr;
};

}  // namespace bvdrive
