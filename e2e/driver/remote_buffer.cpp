/*
 * Reserves memory in the process that owns a window and copies bytes in and out of it. If opening
 * the process or reserving fails, the object tests false, and callers check that before using it.
 */
#include "remote_buffer.h"

namespace bvdrive {

RemoteBuffer::RemoteBuffer(HWND owner, size_t size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (process_) base_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteBuffer::~RemoteBuffer() {
    // Runs before process_ is destroyed, so the handle is still open; MEM_RELEASE requires size 0.
    if (base_) VirtualFreeEx(process_.get(), base_, 0, MEM_RELEASE);
}

bool RemoteBuffer::Write(size_t offset, const void* data, size_t size) const {
    SIZE_T done = 0;
    return WriteProcessMemory(process_.get(), At(offset), data, size, &done) && done == size;
}

bool RemoteBuffer::Read(size_t offset, void* data, size_t size) const {
    SIZE_T done = 0;
    return ReadProcessMemory(process_.get(), At(offset), data, size, &done) && done == size;
}

}  // namespace bvdrive
