// The primitives from OpenSSL's libcrypto (native builds).
#include "crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace bv::crypto {

namespace {

// Contexts come from OpenSSL's allocator, so unique_ptr needs these deleters in place of plain
// delete.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MacFree {
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

// Fetched once: a fetch per entry would cost more than the entry's own work.
EVP_MAC* HmacAlgorithm() {
    // Initialised once even when several threads arrive together. A failed fetch is kept as well:
    // the null stays, and each HmacSha1 built afterwards reports not ok.
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

}  // namespace

struct AesBlocks::State {
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context;
};

struct HmacSha1::State {
    std::unique_ptr<EVP_MAC_CTX, MacFree> context;
};

// These are defaulted here and not in the header because unique_ptr can destroy a State only where
// that type is complete.
AesBlocks::~AesBlocks() = default;
AesBlocks::AesBlocks(AesBlocks&&) noexcept = default;
AesBlocks& AesBlocks::operator=(AesBlocks&&) noexcept = default;
HmacSha1::~HmacSha1() = default;
HmacSha1::HmacSha1(HmacSha1&&) noexcept = default;
HmacSha1& HmacSha1::operator=(HmacSha1&&) noexcept = default;

bool RandomBytes(void* out, std::size_t size) {
    // RAND_bytes takes an int length, so a larger size is refused before the cast could change it.
    return size <= INT_MAX && RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(size)) == 1;
}

bool Pbkdf2HmacSha1(std::string_view password, const unsigned char* salt, std::size_t saltSize, unsigned iterations,
                    unsigned char* out, std::size_t outSize) {
    // All four values are cast to int below, so each is checked first.
    if (password.size() > INT_MAX || saltSize > INT_MAX || outSize > INT_MAX || iterations == 0 || iterations > INT_MAX)
        return false;
    return PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                                  static_cast<int>(iterations), static_cast<int>(outSize), out) == 1;
}

AesBlocks::AesBlocks(const unsigned char* key, std::size_t keySize) {
    const EVP_CIPHER* cipher = keySize == 16 ? EVP_aes_128_ecb()
                               : keySize == 24 ? EVP_aes_192_ecb()
                               : keySize == 32 ? EVP_aes_256_ecb()
                                               : nullptr;
    // Returning with state_ still null is how a constructor reports failure: ok() is then false
    // and encrypt() refuses to run.
    if (!cipher) return;
    auto state = std::make_unique<State>();
    state->context.reset(EVP_CIPHER_CTX_new());
    // Callers pass whole blocks and no final call is made, so padding is turned off. The new state
    // is handed to state_ only after each step has succeeded.
    if (!state->context || EVP_EncryptInit_ex(state->context.get(), cipher, nullptr, key, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(state->context.get(), 0) != 1)
        return;
    state_ = std::move(state);
}

bool AesBlocks::encrypt(const unsigned char* in, unsigned char* out, std::size_t blocks) {
    if (!state_) return false;
    while (blocks > 0) {
        // The length is an int, so one call takes at most 134217727 blocks (2147483632 bytes), the
        // most whole blocks that fit. Longer input goes round the loop again.
        std::size_t now = std::min<std::size_t>(blocks, (INT_MAX / 16));
        int written = 0;
        if (EVP_EncryptUpdate(state_->context.get(), out, &written, in, static_cast<int>(now * 16)) != 1 ||
            written != static_cast<int>(now * 16))
            return false;
        in += now * 16;
        out += now * 16;
        blocks -= now;
    }
    return true;
}

HmacSha1::HmacSha1(const unsigned char* key, std::size_t keySize) {
    if (!HmacAlgorithm()) return;
    auto state = std::make_unique<State>();
    state->context.reset(EVP_MAC_CTX_new(HmacAlgorithm()));
    char digest[] = "SHA1";
    // OpenSSL wants a writable char pointer for the digest name, hence the local array; the length
    // 0 makes it measure the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (!state->context || EVP_MAC_init(state->context.get(), key, keySize, params) != 1) return;
    state_ = std::move(state);
}

bool HmacSha1::update(const void* data, std::size_t size) {
    return state_ && EVP_MAC_update(state_->context.get(), static_cast<const unsigned char*>(data), size) == 1;
}

bool HmacSha1::finish(unsigned char (&out)[kSize]) {
    if (!state_) return false;
    std::size_t size = 0;
    // The length is checked too, so a code of another size than 20 bytes counts as a failure.
    bool ok = EVP_MAC_final(state_->context.get(), out, &size, kSize) == 1 && size == kSize;
    // Dropping the context on success and failure alike makes a later update() or finish() return
    // false.
    state_.reset();
    return ok;
}

}  // namespace bv::crypto
