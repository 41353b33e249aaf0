/*
 * Turns setting texts into booleans and integers and expects an empty optional for a text that
 * does not fit, so a caller can tell a damaged value from false or zero.
 */
#include "base/ini_values.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(IniValuesTest, BooleanTexts) {
  for (const char* t : {"TRUE", "YES", "Y", "true", "yes", "y", "True"}) EXPECT_EQ(ParseIniBool(t), true) << t;
  for (const char* f : {"FALSE", "NO", "N", "false", "no", "n"}) EXPECT_EQ(ParseIniBool(f), false) << f;
  // The digits 1 and 0 are not boolean texts, and a word has to match whole: "T" is too short and
  // "YESS" too long.
  for (const char* other : {"", "1", "0", "oui", "T", "YESS"}) EXPECT_EQ(ParseIniBool(other), std::nullopt) << other;
  EXPECT_EQ(IniBoolText(true), "TRUE");
  EXPECT_EQ(IniBoolText(false), "FALSE");
}

TEST(IniValuesTest, DecimalIntegers) {
  // The smallest value is written as a subtraction because 2147483648 alone does not fit an int. A
  // single space before or after the digits is enough to refuse a text.
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},          {"1024", 1024},  {"+7", 7},          {"-12", -12},       {"007", 7},
      {"2147483647", 2147483647},         {"-2147483648", -2147483647 - 1},      {"2147483648", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"12a", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"0x10", std::nullopt}, {"$10", std::nullopt}, {"1.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt32(c.text), c.value) << c.text;
  EXPECT_EQ(ParseDecimalInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseDecimalInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(ParseDecimalInt64("9223372036854775808"), std::nullopt);
  // Twenty nines exceed even an unsigned 64-bit number, so an overflow test made only after the
  // digits are added up would see a wrapped value.
  EXPECT_EQ(ParseDecimalInt64("99999999999999999999"), std::nullopt);
}

}  // namespace
}  // namespace bv
