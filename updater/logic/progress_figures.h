#pragma once
// The figures of the download display: percentage, average speed, time left and the clock
// text of a duration. Pure arithmetic, so the rounding rules can be tested on their own.
#include <cstdint>
#include <optional>
#include <string>

namespace bv::updater {

// Received / expected x 100, rounded to the nearest integer (halves to even).
// Nothing when the expected size is 0 or less: the label then keeps its text.
std::optional<int64_t> PercentDone(int64_t received, int64_t expected);

// Average speed in whole Ko per second since the start: (received div 1024) div seconds.
// Nothing during the first second.
std::optional<int64_t> SpeedKoPerSec(int64_t received, int64_t elapsedSec);

// Seconds still to wait at the average speed so far:
// expected / (received / seconds) - seconds, rounded halves to even.
// Nothing during the first second or while nothing has arrived.
std::optional<int64_t> SecondsLeft(int64_t received, int64_t expected, int64_t elapsedSec);

// "hh:nn:ss" of the clock time s seconds after midnight; negative counts as 0, hours wrap at 24.
std::string SecondsToText(int64_t seconds, std::string_view separator = ":");

// A whole number written with the pattern "0.00": two zero decimals after the separator.
std::string WholeWithTwoDecimals(int64_t value, std::string_view decimalSeparator = ".");

// Size in Ko as the details label shows it: bytes div 1024; a negative size counts as 0.
int64_t SizeInKo(int64_t bytes);

}  // namespace bv::updater
