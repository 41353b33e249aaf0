/*
 * Ties the closing of a Win32 handle or COM pointer to the lifetime of one C++ object.
 * UniqueResource gets its "empty" value and closing function as template arguments, and the
 * aliases pair each handle type with its own. INVALID_HANDLE_VALUE is an integer cast to a pointer
 * and cannot be such an argument, so UniqueFile and UniqueFind are classes of their own. Moving
 * empties the source, which leaves one owner to close the handle.
 */
#pragma once
// Move-only owners for Win32 handles: get/put/release/reset, copying deleted.
#include <windows.h>
#include <wininet.h>
#include <utility>

namespace bv {

// Close is called only for a value other than Invalid, so closing functions need not cope with an
// empty one.
template <typename T, T Invalid, auto Close>
class UniqueResource {
public:
    UniqueResource() = default;
    // Takes ownership: the caller must not close the value afterwards.
    explicit UniqueResource(T value) : value_(value) {}
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        // Without the check, a self-move would pass through release and reset for nothing.
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueResource() { reset(); }

    // Lends the value; the object still closes it.
    T get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    // Gives up ownership without closing, so the caller now has to close the value.
    T release() { return std::exchange(value_, Invalid); }
    // The new value is stored before the old one is closed. It must not be the one already held,
    // which would be closed while still stored.
    void reset(T value = Invalid) {
        T old = std::exchange(value_, value);
        if (old != Invalid) Close(old);
    }
    // For out-parameters: frees what is held and hands out the slot.
    T* put() { reset(); return &value_; }

private:
    T value_ = Invalid;
};

namespace detail {
// Plain functions with one shape, void of one handle, to serve as the Close argument; the results
// of the system calls are dropped.
inline void CloseHandleFn(HANDLE h) { ::CloseHandle(h); }
inline void CloseKeyFn(HKEY k) { ::RegCloseKey(k); }
inline void CloseInternetFn(HINTERNET h) { ::InternetCloseHandle(h); }
inline void FreeLibraryFn(HMODULE m) { ::FreeLibrary(m); }
inline void FindCloseFn(HANDLE h) { ::FindClose(h); }
inline void DeleteObjectFn(HGDIOBJ o) { ::DeleteObject(o); }
inline void DestroyMenuFn(HMENU m) { ::DestroyMenu(m); }
template <typename Interface>
void ReleaseFn(Interface* object) { object->Release(); }
}  // namespace detail

using UniqueHandle = UniqueResource<HANDLE, nullptr, detail::CloseHandleFn>;
// File handles use INVALID_HANDLE_VALUE for "none".
inline const HANDLE kInvalidFile = INVALID_HANDLE_VALUE;
// Owner of a file handle, closed with CloseHandle. An emptied object holds INVALID_HANDLE_VALUE,
// as CreateFile returns on failure, so its result can be passed in unchecked and then tested with
// bool.
class UniqueFile {
public:
    UniqueFile() = default;
    explicit UniqueFile(HANDLE h) : h_(h) {}
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;
    UniqueFile(UniqueFile&& o) noexcept : h_(o.release()) {}
    UniqueFile& operator=(UniqueFile&& o) noexcept { if (this != &o) reset(o.release()); return *this; }
    ~UniqueFile() { reset(); }
    HANDLE get() const { return h_; }
    // Null counts as empty too, here and in reset.
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        HANDLE old = std::exchange(h_, h);
        if (old != INVALID_HANDLE_VALUE && old != nullptr) ::CloseHandle(old);
    }
private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};
// Owner of a search handle from FindFirstFile, which must be closed with FindClose and not
// CloseHandle. Only INVALID_HANDLE_VALUE counts as empty.
class UniqueFind {
public:
    UniqueFind() = default;
    explicit UniqueFind(HANDLE h) : h_(h) {}
    UniqueFind(const UniqueFind&) = delete;
    UniqueFind& operator=(const UniqueFind&) = delete;
    UniqueFind(UniqueFind&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
    // The own search is closed before the other's handle is taken over, or it would be lost.
    UniqueFind& operator=(UniqueFind&& o) noexcept { if (this != &o) { reset(); h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE); } return *this; }
    ~UniqueFind() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset() { if (h_ != INVALID_HANDLE_VALUE) ::FindClose(std::exchange(h_, INVALID_HANDLE_VALUE)); }
private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};
using UniqueHkey = UniqueResource<HKEY, nullptr, detail::CloseKeyFn>;
using UniqueHinternet = UniqueResource<HINTERNET, nullptr, detail::CloseInternetFn>;
using UniqueHmodule = UniqueResource<HMODULE, nullptr, detail::FreeLibraryFn>;
using UniqueGdiObject = UniqueResource<HGDIOBJ, nullptr, detail::DeleteObjectFn>;
using UniqueMenu = UniqueResource<HMENU, nullptr, detail::DestroyMenuFn>;
// A COM interface pointer: Release on reset.
template <typename Interface>
using UniqueCom = UniqueResource<Interface*, nullptr, detail::ReleaseFn<Interface>>;

}  // namespace bv
