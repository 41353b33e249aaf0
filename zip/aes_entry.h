#pragma once
// The cipher of one AES entry: keys derived from the password and the entry's salt, the
// format's counter mode over the data and HMAC-SHA1 over the encrypted bytes.
#include <cstddef>
#include <optional>
#include <string_view>

#include "aes_format.h"
#include "counter_mode.h"
#include "crypto.h"
#include "key_memo.h"

namespace bv::zip::aes {

class EntryCipher {
public:
    // Derives the keys: one PBKDF2 of 1000 iterations, the costly step (about a millisecond);
    // never on a thread that others wait for. ok() is false when the platform refuses.
    // With a `memo` that serves this password, keys kept there for the salt are taken instead,
    // and keys derived here are kept there.
    EntryCipher(std::string_view password, const unsigned char* salt, int strength, KeyMemo* memo = nullptr);
    ~EntryCipher();
    EntryCipher(const EntryCipher&) = delete;
    EntryCipher& operator=(const EntryCipher&) = delete;

    bool ok() const { return counter_.has_value(); }
    // The 2-byte password check written after the salt.
    const unsigned char* check() const { return check_; }

    // Writing: encrypts `data` in place and adds it to the code.
    bool seal(unsigned char* data, std::size_t size);
    // Reading: adds encrypted bytes to the code only.
    bool authenticate(const unsigned char* data, std::size_t size);
    // Reading: decrypts `data` in place (add it to the code first).
    bool decrypt(unsigned char* data, std::size_t size);
    // The 10-byte code of all the encrypted bytes so far; it ends the code (decrypt still works).
    bool code(unsigned char (&out)[kCodeSize]);
    // Begins the code anew, for a second pass over the same encrypted bytes.
    bool restartCode();

private:
    std::optional<crypto::CounterMode> counter_;
    std::optional<crypto::HmacSha1> mac_;
    unsigned char macKey_[32] = {};  // the authentication key, for restartCode
    std::size_t macKeySize_ = 0;
    unsigned char check_[kCheckSize] = {};
};

}  // namespace bv::zip::aes
