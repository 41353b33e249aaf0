/*
 * Formats a duration as a clock text that wraps at 24 hours.
 */
#include "base/elapsed_time.h"

#include <cstdio>

namespace bv {

std::string ElapsedTimeText(std::chrono::milliseconds elapsed) {
  long long seconds = elapsed.count() < 0 ? 0 : elapsed.count() / 1000;
  // 90,000 seconds become 3,600: "01 H 00 Min 00 Sec".
  seconds %= 24 * 3600;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld H %02lld Min %02lld Sec", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace bv
