#pragma once
// The password kept for unattended runs: sealed by Windows (DPAPI, CryptProtectData) for the
// user who sealed it, on the machine where it was sealed, and stored as hexadecimal text in the
// settings file. Another user, or the same file on another machine, cannot open it.
#include <optional>
#include <string>
#include <string_view>

namespace bv {

// The sealed form of `password` as text; none when Windows refuses to seal it.
std::optional<std::string> ProtectPassword(std::string_view password);

// The password of a sealed text; none when the text is not hexadecimal, is damaged, or was
// sealed by another user or on another machine.
std::optional<std::string> UnprotectPassword(std::string_view sealed);

}  // namespace bv
