#include "update/descriptor_signature_win.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bv {

namespace {

constexpr DWORD kMinimumKeyBits = 2048;

class CryptProvider {
public:
    CryptProvider() { CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT); }
    ~CryptProvider() { if (handle_) CryptReleaseContext(handle_, 0); }
    CryptProvider(const CryptProvider&) = delete;
    CryptProvider& operator=(const CryptProvider&) = delete;
    HCRYPTPROV get() const { return handle_; }
private:
    HCRYPTPROV handle_ = 0;
};

class CryptKey {
public:
    CryptKey() = default;
    ~CryptKey() { if (handle_) CryptDestroyKey(handle_); }
    CryptKey(const CryptKey&) = delete;
    CryptKey& operator=(const CryptKey&) = delete;
    HCRYPTKEY get() const { return handle_; }
    HCRYPTKEY* put() { return &handle_; }
private:
    HCRYPTKEY handle_ = 0;
};

class CryptHash {
public:
    CryptHash() = default;
    ~CryptHash() { if (handle_) CryptDestroyHash(handle_); }
    CryptHash(const CryptHash&) = delete;
    CryptHash& operator=(const CryptHash&) = delete;
    HCRYPTHASH get() const { return handle_; }
    HCRYPTHASH* put() { return &handle_; }
private:
    HCRYPTHASH handle_ = 0;
};

// The DER bytes of a PEM block.
std::vector<BYTE> PemToDer(std::string_view pem) {
    if (pem.empty() || pem.size() > 64 * 1024) return {};
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr) || size == 0)
        return {};
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                              nullptr))
        return {};
    der.resize(size);
    return der;
}

// Imports an RSA public key given as SubjectPublicKeyInfo (the PEM "PUBLIC KEY" form).
bool ImportRsaPublicKey(HCRYPTPROV provider, const std::vector<BYTE>& der, CryptKey& key) {
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD infoSize = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(), DWORD(der.size()),
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &infoSize))
        return false;
    bool rsa = info->Algorithm.pszObjId && std::string(info->Algorithm.pszObjId) == szOID_RSA_RSA;
    bool imported = rsa && CryptImportPublicKeyInfo(provider, X509_ASN_ENCODING, info, key.put());
    LocalFree(info);
    return imported;
}

DWORD KeyBits(HCRYPTKEY key) {
    DWORD bits = 0, size = sizeof bits;
    if (!CryptGetKeyParam(key, KP_KEYLEN, reinterpret_cast<BYTE*>(&bits), &size, 0)) return 0;
    return bits;
}

}  // namespace

bool VerifyDescriptorSignature(std::string_view body, std::string_view signature, std::string_view publicKeyPem) {
    if (signature.empty() || body.size() > 0x7FFFFFFF) return false;
    std::vector<BYTE> der = PemToDer(publicKeyPem);
    if (der.empty()) return false;

    CryptProvider provider;
    if (!provider.get()) return false;
    CryptKey key;
    if (!ImportRsaPublicKey(provider.get(), der, key)) return false;
    DWORD bits = KeyBits(key.get());
    // A signature is exactly as long as the key's modulus.
    if (bits < kMinimumKeyBits || signature.size() != bits / 8) return false;

    CryptHash hash;
    if (!CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put())) return false;
    if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(body.data()), DWORD(body.size()), 0)) return false;

    // CryptoAPI takes the signature in little-endian byte order.
    std::vector<BYTE> reversed(signature.rbegin(), signature.rend());
    return CryptVerifySignatureW(hash.get(), reversed.data(), DWORD(reversed.size()), key.get(), nullptr, 0) != FALSE;
}

}  // namespace bv
