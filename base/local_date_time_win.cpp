/*
 * Takes the local time from Windows, whose fields need no shifting.
 */
#include <windows.h>

#include "base/local_date_time.h"

namespace bv {

LocalDateTime CurrentLocalDateTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace bv
