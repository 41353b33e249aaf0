/*
 * Reads a typed file limit strictly, refusing signs, spaces and out-of-range values.
 */
#include "base/file_limit.h"

namespace bv {

std::optional<long long> ParseFileLimit(std::string_view text) {
    // Eight digits suffice for 10,000,000 and cannot overflow.
    if (text.empty() || text.size() > 8) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < kDefaultFileLimit || value > kMostFileLimit) return std::nullopt;
    return value;
}

}  // namespace bv
