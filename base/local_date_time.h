#pragma once
// A moment on the local clock, broken down, as the calendar shows it.

namespace bv {

struct LocalDateTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The present local date and time.
LocalDateTime CurrentLocalDateTime();

}  // namespace bv
