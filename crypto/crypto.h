#pragma once
// The few primitives that zip's AES format needs, from the platform: Windows' CNG in the
// Windows build, OpenSSL's libcrypto natively. Nothing here is computed by hand.
// Every object serves one thread at a time; distinct objects may be used on distinct threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace bv::crypto {

// Fills `out` from the system's random generator; false when it cannot.
bool RandomBytes(void* out, std::size_t size);

// PBKDF2 with HMAC-SHA1 (RFC 8018): `outSize` bytes of key from the password and the salt.
bool Pbkdf2HmacSha1(std::string_view password, const unsigned char* salt, std::size_t saltSize, unsigned iterations,
                    unsigned char* out, std::size_t outSize);

// AES with a 128, 192 or 256-bit key, one block at a time (electronic code book): the block
// cipher under the counter mode of aes_ctr.h.
class AesBlocks {
public:
    AesBlocks(const unsigned char* key, std::size_t keySize);
    ~AesBlocks();
    AesBlocks(AesBlocks&&) noexcept;
    AesBlocks& operator=(AesBlocks&&) noexcept;
    AesBlocks(const AesBlocks&) = delete;
    AesBlocks& operator=(const AesBlocks&) = delete;

    bool ok() const { return state_ != nullptr; }
    // Encrypts `blocks` 16-byte blocks of `in` into `out` (they may be the same buffer).
    bool encrypt(const unsigned char* in, unsigned char* out, std::size_t blocks);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// HMAC-SHA1 fed piece by piece.
class HmacSha1 {
public:
    static constexpr std::size_t kSize = 20;

    HmacSha1(const unsigned char* key, std::size_t keySize);
    ~HmacSha1();
    HmacSha1(HmacSha1&&) noexcept;
    HmacSha1& operator=(HmacSha1&&) noexcept;
    HmacSha1(const HmacSha1&) = delete;
    HmacSha1& operator=(const HmacSha1&) = delete;

    bool ok() const { return state_ != nullptr; }
    bool update(const void* data, std::size_t size);
    // The code of everything fed since construction; the object is spent afterwards.
    bool finish(unsigned char (&out)[kSize]);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Compares two codes in a time that does not depend on where they differ.
bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size);

}  // namespace bv::crypto
