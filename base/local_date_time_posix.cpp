/*
 * Reads the system clock once and breaks that moment down into local time.
 */
#include <sys/time.h>
#include <time.h>

#include "base/local_date_time.h"

namespace bv {

LocalDateTime CurrentLocalDateTime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_usec / 1000)};
}

}  // namespace bv
