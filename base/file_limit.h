#pragma once
// How many files a folder may hold to be archived without asking: 65,500 unless the user
// raised it (the Options tab, kept in the settings file, or /maxfiles for one run), up to
// 10,000,000. An archive of more than 65,535 entries is written as ZIP64.
#include <optional>
#include <string_view>

namespace bv {

inline constexpr long long kDefaultFileLimit = 65500;
inline constexpr long long kMostFileLimit = 10000000;
inline constexpr std::string_view kFileLimitKey = "Main\\seMaxFiles.Value";

// A limit as typed: decimal digits only, from 65,500 to 10,000,000.
std::optional<long long> ParseFileLimit(std::string_view text);

}  // namespace bv
