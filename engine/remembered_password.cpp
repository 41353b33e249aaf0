#include "engine/remembered_password.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>

namespace bv {

namespace {

// Mixed into the seal: a blob sealed by another program for the same user does not open here
// by chance, nor one of ours there.
constexpr char kEntropy[] = "Brimvault remembered backup password 1";

DATA_BLOB EntropyBlob() {
    return DATA_BLOB{DWORD(sizeof kEntropy - 1), reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy))};
}

// Frees what CryptProtectData / CryptUnprotectData returned, wiped first.
struct LocalBlob {
    DATA_BLOB blob{};
    ~LocalBlob() {
        if (!blob.pbData) return;
        SecureZeroMemory(blob.pbData, blob.cbData);
        LocalFree(blob.pbData);
    }
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> ProtectPassword(std::string_view password) {
    std::string clear(password);
    DATA_BLOB in{DWORD(clear.size()), reinterpret_cast<BYTE*>(clear.data())};
    DATA_BLOB entropy = EntropyBlob();
    LocalBlob out;
    const BOOL sealed = CryptProtectData(&in, L"Brimvault", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
    SecureZeroMemory(clear.data(), clear.size());
    if (!sealed) return std::nullopt;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(std::size_t(out.blob.cbData) * 2);
    for (DWORD i = 0; i < out.blob.cbData; ++i) {
        text += kDigits[out.blob.pbData[i] >> 4];
        text += kDigits[out.blob.pbData[i] & 15];
    }
    return text;
}

std::optional<std::string> UnprotectPassword(std::string_view sealed) {
    if (sealed.empty() || sealed.size() % 2 != 0) return std::nullopt;
    std::string bytes(sealed.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(sealed[2 * i]), low = HexValue(sealed[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = char(high << 4 | low);
    }
    DATA_BLOB in{DWORD(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
    DATA_BLOB entropy = EntropyBlob();
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) return std::nullopt;
    std::string password(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
    // An empty password is no password: a seal of nothing is taken as none.
    if (password.empty()) return std::nullopt;
    return password;
}

}  // namespace bv
