#pragma once
// Small UTF-8 helpers. Text inside the programs is UTF-8 in std::string.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bv {

// Next code point of `text` from `pos` (advanced past it); nullopt on a malformed
// sequence (overlong, surrogate, beyond U+10FFFF, truncated), `pos` then unchanged.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t code_point);

bool IsValidUtf8(std::string_view text);

// UTF-16 little-endian bytes (no BOM) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// At most `count` code points of `text` (a malformed byte counts as one).
std::string FirstCodePoints(std::string_view text, std::size_t count);

// Byte length of the last code point of `text` (1 for a malformed tail, 0 when empty).
std::size_t LastCodePointSize(std::string_view text);

// Case rules of the file formats: ASCII letters only, other bytes untouched.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace bv
