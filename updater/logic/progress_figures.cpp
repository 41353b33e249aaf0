/*
 * Turns byte counts and elapsed seconds into the numbers and texts of the download display. The
 * functions keep no state; those that would divide by zero return an empty optional instead, and
 * floating-point results pass through RoundHalfEven.
 */
#include "updater/logic/progress_figures.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace bv::updater {

namespace {

// Rounds to the nearest integer, halves to even, and keeps the result inside 32 bits the
// way the display fields hold it.
int64_t RoundHalfEven(double value) {
    // A value of 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    if (!(r >= lo)) return int64_t(lo);  // also NaN
    if (r > hi) return int64_t(hi);
    return int64_t(r);
}

std::string TwoDigits(int64_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", int(v));
    return buf;
}

}  // namespace

std::optional<int64_t> PercentDone(int64_t received, int64_t expected) {
    if (expected <= 0) return std::nullopt;
    return RoundHalfEven(double(received) / double(expected) * 100.0);
}

std::optional<int64_t> SpeedKoPerSec(int64_t received, int64_t elapsedSec) {
    if (elapsedSec <= 0) return std::nullopt;
    // Both divisions drop the remainder: 1048576 bytes in 3 seconds are 1024 Ko, shown as 341.
    return (received / 1024) / elapsedSec;
}

std::optional<int64_t> SecondsLeft(int64_t received, int64_t expected, int64_t elapsedSec) {
    if (elapsedSec <= 0 || received <= 0) return std::nullopt;
    double bytesPerSec = double(received) / double(elapsedSec);
    // With 250 of 1000 bytes after 10 seconds the speed is 25, the whole download takes 40 seconds
    // and 30 remain. More bytes than expected give a negative result, which SecondsToText shows as
    // zero.
    return RoundHalfEven(double(expected) / bytesPerSec - double(elapsedSec));
}

std::string SecondsToText(int64_t seconds, std::string_view separator) {
    if (seconds < 0) seconds = 0;
    // 90061 seconds leave 3661 after whole days are dropped, which reads 01:01:01.
    int64_t inDay = seconds % 86400;
    std::string text = TwoDigits(inDay / 3600);
    text += separator;
    text += TwoDigits(inDay / 60 % 60);
    text += separator;
    text += TwoDigits(inDay % 60);
    return text;
}

std::string WholeWithTwoDecimals(int64_t value, std::string_view decimalSeparator) {
    std::string text = std::to_string(value);
    text += decimalSeparator;
    text += "00";
    return text;
}

int64_t SizeInKo(int64_t bytes) { return bytes < 0 ? 0 : bytes / 1024; }

}  // namespace bv::updater
