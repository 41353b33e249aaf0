#pragma once
// A property a fuzz target holds to: when it fails, the input is reported as a crash.
#include <cstdio>
#include <cstdlib>

#define BV_FUZZ_CHECK(condition)                                                        \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)
