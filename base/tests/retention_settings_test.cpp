/*
 * Checks how retention counts are parsed and how the rules are read from INI text. Small texts are
 * placed under a [Main] section, opened through AppIniStorage and handed to ReadRetentionRules,
 * which fills a RetentionRules and returns an error when a value it needs is wrong or missing. The
 * error carries the key with its section and the value as found, and the rules then keep
 * everything. One test also passes flags for counts that come from elsewhere, whose entries are
 * skipped.
 */
#include "base/retention_settings.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(RetentionSettingsTest, CountsFromOneTo999) {
  for (const char* good : {"1", "7", "10", "999", "007"}) EXPECT_TRUE(ParseRetentionCount(good)) << good;
  // value_or(0) makes a refused count fail the comparison instead of reading an empty optional.
  EXPECT_EQ(ParseRetentionCount("42").value_or(0), 42);
  // Digits alone are accepted, leading zeros included, so a sign, a blank or "1e2" is refused.
  // 9999999999 does not fit in 32 bits and must not wrap into the range.
  for (const char* bad : {"", "0", "000", "-1", "-0", "+3", "1000", " 3", "3 ", "3a", "abc", "1e2", "0x5", "9999999999"})
    EXPECT_FALSE(ParseRetentionCount(bad)) << bad;
}

struct Read {
  RetentionRules rules;
  std::optional<RetentionSettingError> error;
};

// The text holds only the lines below the section header, so an empty one means a section without
// entries.
Read ReadFrom(const std::string& general) {
  IniDocument document = IniDocument::FromText("[Main]\r\n" + general);
  AppIniStorage storage(document, "General");
  Read read;
  read.error = ReadRetentionRules(storage, read.rules);
  return read;
}

// Nothing past rbKeepSome.Checked matters unless it is True, so a count of 0 below a False is no
// error. In the same way a period's count matters only when its own box is checked: weekly -2
// under False and daily "abc" without a box both leave 0.
TEST(RetentionSettingsTest, RulesReadFromTheSettings) {
  const struct {
    const char* text;
    bool keepAll;
    int last, daily, weekly, monthly;
  } cases[] = {
      {"", true, 0, 0, 0, 0},
      {"eNameForSave.Text=x\r\n", true, 0, 0, 0, 0},
      {"rbKeepSome.Checked=False\r\nseKeepLast.Value=0\r\n", true, 0, 0, 0, 0},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=3\r\n", false, 3, 0, 0, 0},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=5\r\ncbKeepDaily.Checked=True\r\n"
       "seKeepDaily.Value=7\r\ncbKeepWeekly.Checked=False\r\nseKeepWeekly.Value=-2\r\n"
       "cbKeepMonthly.Checked=True\r\nseKeepMonthly.Value=12\r\n",
       false, 5, 7, 0, 12},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=1\r\nseKeepDaily.Value=abc\r\n", false, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Read read = ReadFrom(c.text);
    EXPECT_FALSE(read.error) << c.text;
    EXPECT_EQ(read.rules.keepAll, c.keepAll) << c.text;
    EXPECT_EQ(read.rules.last, c.last) << c.text;
    EXPECT_EQ(read.rules.daily, c.daily) << c.text;
    EXPECT_EQ(read.rules.weekly, c.weekly) << c.text;
    EXPECT_EQ(read.rules.monthly, c.monthly) << c.text;
  }
}

// A wrong value found late still leaves keepAll true: with last 3 and weekly 1000, the good first
// count does not take effect alone. Keeping everything means that a typing error cannot get a set
// removed. A missing count is reported with an empty value.
TEST(RetentionSettingsTest, BadValuesAreNamedAndKeepEverything) {
  const struct {
    const char* text;
    const char* key;
    const char* value;
  } cases[] = {
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=0\r\n", "Main\\seKeepLast.Value", "0"},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=-3\r\n", "Main\\seKeepLast.Value", "-3"},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=trois\r\n", "Main\\seKeepLast.Value", "trois"},
      {"rbKeepSome.Checked=True\r\n", "Main\\seKeepLast.Value", ""},
      {"rbKeepSome.Checked=peut-etre\r\nseKeepLast.Value=3\r\n", "Main\\rbKeepSome.Checked", "peut-etre"},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=3\r\ncbKeepWeekly.Checked=True\r\n"
       "seKeepWeekly.Value=1000\r\n",
       "Main\\seKeepWeekly.Value", "1000"},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=3\r\ncbKeepMonthly.Checked=2\r\n",
       "Main\\cbKeepMonthly.Checked", "2"},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=3\r\ncbKeepDaily.Checked=True\r\n",
       "Main\\seKeepDaily.Value", ""},
  };
  for (const auto& c : cases) {
    Read read = ReadFrom(c.text);
    ASSERT_TRUE(read.error) << c.text;
    EXPECT_EQ(read.error->key, c.key) << c.text;
    EXPECT_EQ(read.error->value, c.value) << c.text;
    EXPECT_TRUE(read.rules.keepAll) << c.text;
  }
}

// A count the run takes from elsewhere (the command line) is neither read nor refused; what the
// run still takes from the file is.
TEST(RetentionSettingsTest, CountsGivenElsewhereAreNotRead) {
  const struct {
    const char* text;
    // In the order last, daily, weekly, monthly; true means that the count comes from elsewhere.
    RetentionCountsGiven given;
    const char* wrongKey;  // nullptr: accepted
    int last, daily, weekly, monthly;
  } cases[] = {
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=-1\r\n", {true, false, false, false}, nullptr, 0, 0, 0, 0},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=-1\r\n", {false, true, false, false}, "Main\\seKeepLast.Value",
       0, 0, 0, 0},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=4\r\ncbKeepDaily.Checked=True\r\nseKeepDaily.Value=0\r\n"
       "cbKeepMonthly.Checked=True\r\nseKeepMonthly.Value=6\r\n",
       {false, true, false, false}, nullptr, 4, 0, 0, 6},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=4\r\ncbKeepWeekly.Checked=oui\r\n", {false, false, true, false},
       nullptr, 4, 0, 0, 0},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=4\r\ncbKeepWeekly.Checked=oui\r\n", {false, false, false, true},
       "Main\\cbKeepWeekly.Checked", 0, 0, 0, 0},
      {"rbKeepSome.Checked=True\r\nseKeepLast.Value=x\r\ncbKeepMonthly.Checked=True\r\nseKeepMonthly.Value=y\r\n",
       {true, false, false, true}, nullptr, 0, 0, 0, 0},
      // Whether the file's rules apply at all is still read.
      {"rbKeepSome.Checked=peut-etre\r\n", {true, true, true, true}, "Main\\rbKeepSome.Checked", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::FromText(std::string("[Main]\r\n") + c.text);
    AppIniStorage storage(document, "General");
    RetentionRules rules;
    std::optional<RetentionSettingError> error = ReadRetentionRules(storage, rules, c.given);
    // In rows with a wrong key the four expected counts are only fillers and are not compared.
    if (c.wrongKey) {
      ASSERT_TRUE(error) << c.text;
      EXPECT_EQ(error->key, c.wrongKey) << c.text;
      EXPECT_TRUE(rules.keepAll) << c.text;
      continue;
    }
    // The message reads error->key only when the assertion fails, which is exactly when there is
    // an error to read.
    ASSERT_FALSE(error) << c.text << " " << error->key;
    EXPECT_FALSE(rules.keepAll) << c.text;
    // A count given elsewhere stays 0 here: {false, true, false, false} skips the bad daily 0 and
    // still reads last 4 and monthly 6.
    EXPECT_EQ(rules.last, c.last) << c.text;
    EXPECT_EQ(rules.daily, c.daily) << c.text;
    EXPECT_EQ(rules.weekly, c.weekly) << c.text;
    EXPECT_EQ(rules.monthly, c.monthly) << c.text;
  }
}

}  // namespace
}  // namespace bv
