/*
 * Checks that a file limit is read only as plain decimal digits worth 65500 to 10000000, both ends
 * included and leading zeros allowed.
 */
#include "base/file_limit.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

// The twenty-digit row exceeds 64 bits and must be refused, not wrapped round into the range.
TEST(FileLimitTest, From65500To10Million) {
  const struct {
    const char* text;
    long long value;  // 0: refused
  } cases[] = {
      {"65500", 65500}, {"70000", 70000}, {"0070000", 70000}, {"10000000", 10000000}, {"1000000", 1000000},
      {"65499", 0},     {"0", 0},         {"10000001", 0},      {"99999999", 0},        {"123456789", 0},
      {"", 0},          {"-70000", 0},    {"+70000", 0},        {"70 000", 0},          {"70,000", 0},
      {"7e4", 0},       {"abc", 0},       {" 70000", 0},        {"70000 ", 0},          {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    std::optional<long long> limit = ParseFileLimit(c.text);
    // Zero can mark a refusal because it lies below the lowest accepted limit.
    if (c.value) {
      ASSERT_TRUE(limit) << c.text;
      EXPECT_EQ(*limit, c.value) << c.text;
    } else {
      EXPECT_FALSE(limit) << c.text;
    }
  }
}

}  // namespace
}  // namespace bv
