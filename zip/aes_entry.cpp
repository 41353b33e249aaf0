/*
 * Encrypts or decrypts one AES entry and computes its authentication code. The constructor derives
 * all keys at once; counter_ then transforms the data and mac_ runs over the encrypted bytes. A
 * writer calls seal and then code; a reader passes each block to authenticate before decrypt
 * overwrites it.
 */
#include "aes_entry.h"

#include <cstring>

namespace bv::zip::aes {

EntryCipher::EntryCipher(std::string_view password, const unsigned char* salt, int strength, KeyMemo* memo) {
    const std::size_t keySize = KeySize(strength), saltSize = SaltSize(strength);
    // The derived bytes: the encryption key, the authentication key, the password check.
    unsigned char keys[2 * 32 + kCheckSize];
    // For strength 3 this is 2 * 32 + 2 = 66 bytes, the full buffer.
    const std::size_t derived = 2 * keySize + kCheckSize;
    if (memo && !memo->serves(password)) memo = nullptr;
    if (!memo || !memo->find(salt, saltSize, keys, derived)) {
        // Leaving here keeps counter_ empty, so ok() is false and seal and decrypt refuse.
        if (!crypto::Pbkdf2HmacSha1(password, salt, saltSize, kIterations, keys, derived)) return;
        if (memo) memo->keep(salt, saltSize, keys, derived);
    }
    std::memcpy(check_, keys + 2 * keySize, kCheckSize);
    counter_.emplace(keys, keySize);
    mac_.emplace(keys + keySize, keySize);
    std::memcpy(macKey_, keys + keySize, keySize);
    macKeySize_ = keySize;
    std::memset(keys, 0, sizeof keys);
    // Both are dropped if either failed, so ok() need only look at counter_.
    if (!counter_->ok() || !mac_->ok()) {
        counter_.reset();
        mac_.reset();
    }
}

EntryCipher::~EntryCipher() { std::memset(macKey_, 0, sizeof macKey_); }

bool EntryCipher::restartCode() {
    if (!ok()) return false;
    // Only the code starts over; the counter keeps its position in the data.
    mac_.emplace(macKey_, macKeySize_);
    return mac_->ok();
}

bool EntryCipher::seal(unsigned char* data, std::size_t size) {
    // The order matters: the code covers encrypted bytes, so the counter mode runs first.
    return ok() && mac_ && counter_->apply(data, size) && mac_->update(data, size);
}

bool EntryCipher::authenticate(const unsigned char* data, std::size_t size) { return mac_ && mac_->update(data, size); }

bool EntryCipher::decrypt(unsigned char* data, std::size_t size) { return ok() && counter_->apply(data, size); }

bool EntryCipher::code(unsigned char (&out)[kCodeSize]) {
    unsigned char full[crypto::HmacSha1::kSize];
    bool done = mac_ && mac_->finish(full);
    // A finished code takes no more data: authenticate, seal and code return false until
    // restartCode.
    mac_.reset();
    // The format stores only the first 10 of the 20 bytes of HMAC-SHA1.
    if (done) std::memcpy(out, full, kCodeSize);
    return done;
}

}  // namespace bv::zip::aes
