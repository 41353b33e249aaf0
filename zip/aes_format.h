#pragma once
// Zip's AES format (WinZip's AE-1 and AE-2): compression method 99, the real method in the
// extra field 0x9901, and around the encrypted data a salt and a 2-byte password check before
// it and a 10-byte HMAC-SHA1 code after it. Keys come from PBKDF2-HMAC-SHA1 of the password
// and the entry's own salt, 1000 iterations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zip_directory.h"
#include "zip_format.h"

namespace bv::zip::aes {

constexpr std::uint16_t kMethod = format::kMethodAes;
constexpr std::uint16_t kExtraId = format::kExtraAes;
constexpr std::size_t kExtraSize = 7;  // data of the extra field, without its 4-byte head
constexpr unsigned kIterations = 1000;
constexpr std::size_t kCheckSize = 2;
constexpr std::size_t kCodeSize = 10;
constexpr int kStrength256 = 3;
constexpr std::uint16_t kVersionNeeded = 51;

// What the extra field says: AE-1 keeps the CRC of the data, AE-2 writes 0 there (the code
// of the encrypted data stands in for it). Strength 1, 2, 3: AES-128, 192, 256.
struct Field {
    std::uint16_t vendorVersion = 2;
    int strength = kStrength256;
    std::uint16_t method = 0;  // of the data before encryption: stored or deflated
};

enum class FieldProblem {
    None,
    Missing,          // an entry of method 99 without the field
    WrongSize,        // the field's data is not 7 bytes
    UnknownVendor,    // not "AE"
    UnknownVersion,   // vendor version neither 1 nor 2
    UnknownStrength,  // not 1, 2 or 3
    UnknownMethod,    // the data inside is neither stored nor deflated
};

// Reads the data of an extra field 0x9901.
FieldProblem ParseField(std::string_view data, Field& field);
// The whole extra field (head included) for an AE-2 entry with AES-256 over `method`.
std::string FieldBytes(std::uint16_t method);

std::size_t SaltSize(int strength);  // 8, 12, 16
std::size_t KeySize(int strength);   // 16, 24, 32
// What the format adds to the data: salt, password check, code.
inline std::size_t Overhead(int strength) { return SaltSize(strength) + kCheckSize + kCodeSize; }

// How an entry's data is to be read.
enum class Coding {
    Plain,        // stored or deflated, not encrypted
    Aes,          // zip's AES over stored or deflated data
    Unsupported,  // another encryption, another method, or an AES field this reader does not know
    Damaged,      // an AES entry whose field is missing or malformed, or too short for salt, check and code
};

// What reading an entry costs, in bytes of data: an AES entry's key derivation takes about
// as long as reading and inflating a few hundred KiB. Threads share out entries by this.
std::uint64_t ReadCost(const DirectoryEntry& entry);

// Sorts an entry by its directory record; `field` gets the AES field of an Aes entry.
Coding CodingOf(const DirectoryEntry& entry, Field* field = nullptr);

}  // namespace bv::zip::aes
