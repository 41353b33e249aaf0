/*
 * Reads and writes the AES extra field and decides from a directory entry how its data can be
 * read. CodingOf is the entry point for readers: it runs ParseField and reduces its detailed
 * problems to damaged or unsupported.
 */
#include "aes_format.h"

#include "zip_format.h"

namespace bv::zip::aes {

// The seven bytes are version (0-1), "AE" (2-3), strength (4) and method (5-6). On a problem,
// `field` may already be partly filled, so use it only after None.
FieldProblem ParseField(std::string_view data, Field& field) {
    if (data.size() != kExtraSize) return FieldProblem::WrongSize;
    auto* p = reinterpret_cast<const unsigned char*>(data.data());
    field.vendorVersion = format::Get16(p);
    if (p[2] != 'A' || p[3] != 'E') return FieldProblem::UnknownVendor;
    if (field.vendorVersion != 1 && field.vendorVersion != 2) return FieldProblem::UnknownVersion;
    field.strength = p[4];
    if (field.strength < 1 || field.strength > 3) return FieldProblem::UnknownStrength;
    field.method = format::Get16(p + 5);
    if (field.method != format::kMethodStored && field.method != format::kMethodDeflated) return FieldProblem::UnknownMethod;
    return FieldProblem::None;
}

// For deflated data (method 8) the bytes are 01 99 07 00 02 00 41 45 03 08 00, four of head and
// seven of data.
std::string FieldBytes(std::uint16_t method) {
    std::string out;
    format::Put16(out, kExtraId);
    format::Put16(out, kExtraSize);
    format::Put16(out, 2);
    out += "AE";
    out.push_back(static_cast<char>(kStrength256));
    format::Put16(out, method);
    return out;
}

// Strength 3 gives a salt of 4 + 12 = 16 bytes and a key of 8 + 24 = 32.
std::size_t SaltSize(int strength) { return 4 + 4 * static_cast<std::size_t>(strength); }
std::size_t KeySize(int strength) { return 8 + 8 * static_cast<std::size_t>(strength); }

std::uint64_t ReadCost(const DirectoryEntry& entry) {
    constexpr std::uint64_t kKeyDerivation = 256 * 1024;
    // An AES entry of 5,000 bytes counts as 267,144, so many small ones still weigh as real work.
    return entry.compressedSize + (entry.method == kMethod ? kKeyDerivation : 0);
}

Coding CodingOf(const DirectoryEntry& entry, Field* field) {
    if (entry.method != kMethod) {
        // The encryption flag without method 99 means another scheme, whatever the compression.
        if (entry.flags & format::kFlagEncrypted) return Coding::Unsupported;
        bool known = entry.method == format::kMethodStored || entry.method == format::kMethodDeflated;
        return known ? Coding::Plain : Coding::Unsupported;
    }
    if (!entry.hasAesField) return Coding::Damaged;
    Field parsed;
    switch (ParseField(entry.aesField, parsed)) {
    case FieldProblem::None: break;
    case FieldProblem::Missing:
    case FieldProblem::WrongSize: return Coding::Damaged;
    case FieldProblem::UnknownVendor:
    case FieldProblem::UnknownVersion:
    case FieldProblem::UnknownStrength:
    case FieldProblem::UnknownMethod: return Coding::Unsupported;
    }
    // Strength 3 needs at least 16 + 2 + 10 = 28 bytes, even for empty data. Code that subtracts
    // the overhead from the size relies on this check.
    if (entry.compressedSize < Overhead(parsed.strength)) return Coding::Damaged;
    // Written only on success, so the caller's field stays untouched in every other case.
    if (field) *field = parsed;
    return Coding::Aes;
}

}  // namespace bv::zip::aes
