#pragma once
// The update descriptor is trusted only with a valid detached signature: RSA (2048 bits or
// more), PKCS #1 v1.5 padding, SHA-256 over the descriptor's exact bytes, as written by
// `openssl dgst -sha256 -sign` (scripts/publish_update.py). Checked with CryptoAPI.
#include <string_view>

namespace bv {

// True only when `signature` (raw bytes, big-endian as openssl writes it) is the signature of
// `body` by the private half of `publicKeyPem` (a "-----BEGIN PUBLIC KEY-----" block).
// An empty or malformed signature, a malformed or too short key, or any failure of the
// cryptography layer gives false.
bool VerifyDescriptorSignature(std::string_view body, std::string_view signature, std::string_view publicKeyPem);

}  // namespace bv
