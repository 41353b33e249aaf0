#pragma once
// The elapsed-time text shown at the end of a backup or a restore.
#include <chrono>
#include <string>

namespace bv {

// "hh H mm Min ss Sec": hours 00 to 23 (whole days are dropped), seconds cut, not
// rounded; 65 seconds read "00 H 01 Min 05 Sec". A negative duration reads as zero.
std::string ElapsedTimeText(std::chrono::milliseconds elapsed);

}  // namespace bv
