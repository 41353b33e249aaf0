#pragma once
// Text forms of the typed values kept in the INI files.
#include <cstdint>
#include <optional>
#include <string_view>

namespace bv {

// Booleans of the settings file: TRUE, YES and Y read as true; FALSE, NO and N read as
// false (any case); anything else is no boolean. TRUE and FALSE are what is written.
std::optional<bool> ParseIniBool(std::string_view text);
std::string_view IniBoolText(bool value);

// A decimal integer: optional "+" or "-", then one or more digits 0-9, nothing else.
// nullopt when the text is not of that form or the number lies outside the range.
std::optional<std::int64_t> ParseDecimalInt64(std::string_view text);
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

}  // namespace bv
