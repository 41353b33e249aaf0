// The primitives from Windows' CNG (bcrypt.dll).
#include "crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "win/unique_handle.h"

namespace bv::crypto {

namespace {

// UniqueResource takes its release function as a template argument; these wrappers give it one
// that returns nothing, dropping CNG's status.
void DestroyKey(BCRYPT_KEY_HANDLE key) { ::BCryptDestroyKey(key); }
void DestroyHash(BCRYPT_HASH_HANDLE hash) { ::BCryptDestroyHash(hash); }
using UniqueKey = UniqueResource<BCRYPT_KEY_HANDLE, nullptr, DestroyKey>;
using UniqueHash = UniqueResource<BCRYPT_HASH_HANDLE, nullptr, DestroyHash>;

// Success and informational codes are zero or positive; warnings and errors have the top bit set,
// which makes them negative.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// The providers are opened once for the process and shared by every thread (CNG allows it);
// opening one costs far more than an entry's own work.
struct Providers {
    // A null handle marks a provider that could not be set up. The functions below test for it and
    // fail, so one missing provider does not disable the other.
    BCRYPT_ALG_HANDLE aes = nullptr;
    BCRYPT_ALG_HANDLE hmacSha1 = nullptr;
    Providers() {
        // CNG's AES starts out in CBC mode. ECB has to be set on the provider before keys are made
        // from it, since they take their mode from there; otherwise equal blocks in one call would
        // encrypt differently.
        if (!Succeeded(::BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0)) ||
            !Succeeded(::BCryptSetProperty(aes, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                                           sizeof(BCRYPT_CHAIN_MODE_ECB), 0)))
            aes = nullptr;
        // Without the HMAC flag the provider gives plain SHA-1, which takes no key, and neither
        // the keyed hash nor PBKDF2 below would work.
        if (!Succeeded(::BCryptOpenAlgorithmProvider(&hmacSha1, BCRYPT_SHA1_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
            hmacSha1 = nullptr;
    }
};

const Providers& Algorithms() {
    // The first caller opens the providers, and threads arriving meanwhile wait for it. The object
    // is const afterwards, so it can be read without a lock.
    static const Providers providers;
    return providers;
}

}  // namespace

struct AesBlocks::State {
    UniqueKey key;
};

struct HmacSha1::State {
    UniqueHash hash;
};

// Kept in this file because State, which unique_ptr must be able to destroy, is complete only
// here.
AesBlocks::~AesBlocks() = default;
AesBlocks::AesBlocks(AesBlocks&&) noexcept = default;
AesBlocks& AesBlocks::operator=(AesBlocks&&) noexcept = default;
HmacSha1::~HmacSha1() = default;
HmacSha1::HmacSha1(HmacSha1&&) noexcept = default;
HmacSha1& HmacSha1::operator=(HmacSha1&&) noexcept = default;

bool RandomBytes(void* out, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        // ULONG has 32 bits while size_t may have 64, so large requests are split: 5368709120
        // bytes become calls of 4294967295 and 1073741825.
        ULONG now = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
        // With the system-preferred flag the algorithm handle must be null, so no provider from
        // Algorithms() is involved.
        if (!Succeeded(::BCryptGenRandom(nullptr, bytes, now, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
        bytes += now;
        size -= now;
    }
    return true;
}

bool Pbkdf2HmacSha1(std::string_view password, const unsigned char* salt, std::size_t saltSize, unsigned iterations,
                    unsigned char* out, std::size_t outSize) {
    BCRYPT_ALG_HANDLE hmac = Algorithms().hmacSha1;
    // Unlike the loops elsewhere, a key derivation cannot be split over calls, so lengths beyond
    // ULONG are refused.
    if (!hmac || password.size() > ULONG_MAX || saltSize > ULONG_MAX || outSize > ULONG_MAX || iterations == 0) return false;
    // CNG wants a non-null pointer even for an empty password.
    unsigned char none = 0;
    auto* secret = password.empty() ? &none : reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
    unsigned char saltNone = 0;
    auto* saltBytes = saltSize == 0 ? &saltNone : const_cast<PUCHAR>(salt);
    return Succeeded(::BCryptDeriveKeyPBKDF2(hmac, secret, static_cast<ULONG>(password.size()), saltBytes,
                                             static_cast<ULONG>(saltSize), iterations, out, static_cast<ULONG>(outSize), 0));
}

AesBlocks::AesBlocks(const unsigned char* key, std::size_t keySize) {
    BCRYPT_ALG_HANDLE aes = Algorithms().aes;
    // Only the three AES key sizes go on; otherwise state_ stays null and ok() is false.
    if (!aes || (keySize != 16 && keySize != 24 && keySize != 32)) return;
    auto state = std::make_unique<State>();
    // The null buffer and zero size leave CNG to allocate the key object itself, so there is no
    // memory here that must outlive the key.
    if (!Succeeded(::BCryptGenerateSymmetricKey(aes, state->key.put(), nullptr, 0, const_cast<PUCHAR>(key),
                                                static_cast<ULONG>(keySize), 0)))
        return;
    state_ = std::move(state);
}

bool AesBlocks::encrypt(const unsigned char* in, unsigned char* out, std::size_t blocks) {
    if (!state_) return false;
    while (blocks > 0) {
        // At most 268435455 blocks (4294967280 bytes) go in one call, which keeps the byte count
        // within ULONG and a multiple of 16.
        std::size_t now = std::min<std::size_t>(blocks, ULONG_MAX / 16);
        ULONG size = static_cast<ULONG>(now * 16), written = 0;
        // No initialisation vector is passed because ECB has none. The flags are 0, meaning no
        // padding, so the output must be exactly as long as the input.
        if (!Succeeded(::BCryptEncrypt(state_->key.get(), const_cast<PUCHAR>(in), size, nullptr, nullptr, 0, out, size,
                                       &written, 0)) ||
            written != size)
            return false;
        in += size;
        out += size;
        blocks -= now;
    }
    return true;
}

HmacSha1::HmacSha1(const unsigned char* key, std::size_t keySize) {
    BCRYPT_ALG_HANDLE hmac = Algorithms().hmacSha1;
    if (!hmac || keySize > ULONG_MAX) return;
    auto state = std::make_unique<State>();
    unsigned char none = 0;
    // An empty key is passed as a valid pointer with length 0, as for the empty password above.
    if (!Succeeded(::BCryptCreateHash(hmac, state->hash.put(), nullptr, 0, keySize ? const_cast<PUCHAR>(key) : &none,
                                      static_cast<ULONG>(keySize), 0)))
        return;
    state_ = std::move(state);
}

bool HmacSha1::update(const void* data, std::size_t size) {
    if (!state_) return false;
    auto* bytes = static_cast<const unsigned char*>(data);
    // With size 0 the loop does not run, and the call succeeds without reaching CNG.
    while (size > 0) {
        ULONG now = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
        if (!Succeeded(::BCryptHashData(state_->hash.get(), const_cast<PUCHAR>(bytes), now, 0))) return false;
        bytes += now;
        size -= now;
    }
    return true;
}

bool HmacSha1::finish(unsigned char (&out)[kSize]) {
    if (!state_) return false;
    // CNG requires the output length to equal the hash length exactly, which is 20 bytes for
    // SHA-1.
    bool ok = Succeeded(::BCryptFinishHash(state_->hash.get(), out, kSize, 0));
    // The hash was not created as reusable, so it can take no more data after finishing; releasing
    // it makes later calls return false.
    state_.reset();
    return ok;
}

}  // namespace bv::crypto
