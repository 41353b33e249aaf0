/*
 * Converts between INI value text and typed values. The parsers judge the whole text without
 * trimming it, and give nullopt rather than a partial result; the 32-bit parser narrows the 64-bit
 * one.
 */
#include "base/ini_values.h"

#include <limits>

#include "base/utf8.h"

namespace bv {

std::optional<bool> ParseIniBool(std::string_view text) {
  for (std::string_view t : {"TRUE", "YES", "Y"}) {
    if (EqualsIgnoreAsciiCase(text, t)) return true;
  }
  for (std::string_view f : {"FALSE", "NO", "N"}) {
    if (EqualsIgnoreAsciiCase(text, f)) return false;
  }
  return std::nullopt;
}

std::string_view IniBoolText(bool value) { return value ? "TRUE" : "FALSE"; }

std::optional<std::int64_t> ParseDecimalInt64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate as a negative number so that the minimum value fits too.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tests before multiplying, so the next line can't overflow. At -922337203685477580 a digit 8
    // still fits and gives exactly the minimum, while a 9 is refused.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so 9223372036854775808 is refused while the same
    // digits after "-" are accepted.
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  const auto value = ParseDecimalInt64(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

}  // namespace bv
