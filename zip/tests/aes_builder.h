#pragma once
// Builds small archives in zip's AES format byte by byte: every strength, AE-1 and AE-2, and
// damaged extra fields, salts and codes that the engine itself never writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "counter_mode.h"
#include "crypto.h"
#include "zip_builder.h"

namespace bv::zip::test {

// Every member has its default, so a case names only what it changes.
struct AesEntry {
    std::string name;
    std::string content;
    std::string password = "secret";
    int strength = 3;
    std::uint16_t vendorVersion = 2;
    bool deflate = false;                 // the data inside deflated (raw, by zlib), else stored
    std::optional<std::string> field;     // the 0x9901 field's data as given, instead of the right one
    bool withoutField = false;
    std::size_t cutFromEnd = 0;           // bytes taken off the end of the entry's data
};

inline std::string RawDeflate(const std::string& data) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(out.size() - s.avail_out);
    deflateEnd(&s);
    return out;
}

// The encrypted data of an entry as the format lays it out: salt, check, data, code.
inline std::string SealAes(const AesEntry& e, const std::string& plain) {
    const std::size_t saltSize = 4 + 4 * static_cast<std::size_t>(e.strength), keySize = 8 + 8 * static_cast<std::size_t>(e.strength);
    std::string salt(saltSize, '\0');
    crypto::RandomBytes(salt.data(), salt.size());
    std::vector<unsigned char> keys(2 * keySize + 2);
    crypto::Pbkdf2HmacSha1(e.password, reinterpret_cast<const unsigned char*>(salt.data()), saltSize, 1000, keys.data(), keys.size());
    std::string data = plain;
    crypto::CounterMode counter(keys.data(), keySize);
    counter.apply(reinterpret_cast<unsigned char*>(data.data()), data.size());
    crypto::HmacSha1 mac(keys.data() + keySize, keySize);
    mac.update(data.data(), data.size());
    unsigned char code[20];
    mac.finish(code);
    return salt + std::string(reinterpret_cast<const char*>(keys.data() + 2 * keySize), 2) + data +
           std::string(reinterpret_cast<const char*>(code), 10);
}

inline std::string BuildAesArchive(const std::vector<AesEntry>& entries) {
    std::string body, directory;
    for (const auto& e : entries) {
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size())));
        std::string sealed = SealAes(e, e.deflate ? RawDeflate(e.content) : e.content);
        sealed.resize(sealed.size() - std::min(e.cutFromEnd, sealed.size()));
        std::string field;
        if (!e.withoutField) {
            std::string data;
            if (e.field) {
                data = *e.field;
            } else {
                Le16(data, e.vendorVersion);
                data += "AE";
                data += static_cast<char>(e.strength);
                Le16(data, e.deflate ? 8 : 0);
            }
            Le16(field, 0x9901);
            Le16(field, static_cast<std::uint32_t>(data.size()));
            field += data;
        }
        std::uint32_t offset = static_cast<std::uint32_t>(body.size());
        auto common = [&](std::string& h) {
            Le16(h, 51); Le16(h, 1); Le16(h, 99); Le16(h, 0); Le16(h, 0x21);
            Le32(h, e.vendorVersion == 1 ? crc : 0); Le32(h, static_cast<std::uint32_t>(sealed.size()));
            Le32(h, static_cast<std::uint32_t>(e.content.size()));
            Le16(h, static_cast<std::uint32_t>(e.name.size())); Le16(h, static_cast<std::uint32_t>(field.size()));
        };
        Le32(body, 0x04034b50);
        common(body);
        body += e.name + field + sealed;
        Le32(directory, 0x02014b50);
        Le16(directory, 63);
        common(directory);
        Le16(directory, 0); Le16(directory, 0); Le16(directory, 0); Le32(directory, 0); Le32(directory, offset);
        directory += e.name + field;
    }
    std::string end;
    Le32(end, 0x06054b50); Le16(end, 0); Le16(end, 0);
    Le16(end, static_cast<std::uint32_t>(entries.size())); Le16(end, static_cast<std::uint32_t>(entries.size()));
    Le32(end, static_cast<std::uint32_t>(directory.size())); Le32(end, static_cast<std::uint32_t>(body.size()));
    Le16(end, 0);
    return body + directory + end;
}

}  // namespace bv::zip::test
