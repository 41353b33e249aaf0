/*
 * Checks how the incremental and encryption choices are read from the settings. ParseFullEvery is
 * tested alone and then through ReadIncrementalChoice, where a bad count matters only if
 * incremental sets are on. Each table row is put under a [Main] heading and read through
 * AppIniStorage, as a settings file would be.
 */
#include "base/backup_choices.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(BackupChoicesTest, FullEveryFromOneTo99) {
  // A leading zero is allowed, so "07" is 7.
  for (const char* good : {"1", "7", "99", "07"}) EXPECT_TRUE(ParseFullEvery(good)) << good;
  EXPECT_EQ(ParseFullEvery("12").value_or(0), 12);
  // The whole text must be digits: signs, spaces, trailing letters and exponents are refused. "00"
  // fails as zero and "100" as one past the limit.
  for (const char* bad : {"", "0", "00", "100", "-1", "+3", " 3", "3 ", "3a", "1e1", "99999"})
    EXPECT_FALSE(ParseFullEvery(bad)) << bad;
}

TEST(BackupChoicesTest, IncrementalChoiceFromTheSettings) {
  const struct {
    const char* text;  // the [Main] section
    bool read;
    bool incremental;
    // A count of 0 with incremental off is no error and leaves the default 7, while a valid 3 is
    // still taken. With incremental on, 100 or "abc" stops the read. An unreadable switch
    // ("maybe") counts as off.
    int fullEvery;
  } cases[] = {
      {"", true, false, 7},  // an older settings file: full sets
      {"cbIncremental.Checked=FALSE\r\nseFullEvery.Value=0\r\n", true, false, 7},  // unused count
      {"cbIncremental.Checked=FALSE\r\nseFullEvery.Value=3\r\n", true, false, 3},
      {"cbIncremental.Checked=TRUE\r\n", true, true, 7},
      {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=3\r\n", true, true, 3},
      {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=1\r\n", true, true, 1},
      {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=100\r\n", false, true, 7},
      {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=abc\r\n", false, true, 7},
      {"cbIncremental.Checked=maybe\r\n", true, false, 7},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::FromText(std::string("[Main]\r\n") + c.text);
    AppIniStorage storage(document, "General");
    IncrementalChoice choice;
    std::string key, value;
    EXPECT_EQ(ReadIncrementalChoice(storage, choice, key, value), c.read) << c.text;
    // A failed read must name the key at fault. The choice is not compared for such rows, so their
    // last two columns have no effect.
    if (!c.read) {
      EXPECT_EQ(key, "Main\\seFullEvery.Value") << c.text;
      continue;
    }
    EXPECT_EQ(choice.incremental, c.incremental) << c.text;
    EXPECT_EQ(choice.fullEvery, c.fullEvery) << c.text;
  }
}

// The sealed text is returned only when the remember box is ticked, even if the file still holds
// one. That does not depend on the encrypt switch: the last row has encryption off and still gives
// "01AB".
TEST(BackupChoicesTest, RememberedPasswordOnlyWhenTicked) {
  const struct {
    const char* text;
    bool encrypt;
    const char* sealed;
  } cases[] = {
      {"", false, ""},
      {"cbEncrypt.Checked=TRUE\r\n", true, ""},
      {"cbEncrypt.Checked=TRUE\r\ncbRememberPassword.Checked=TRUE\r\nProtectedPassword=01AB\r\n", true, "01AB"},
      {"cbEncrypt.Checked=TRUE\r\ncbRememberPassword.Checked=FALSE\r\nProtectedPassword=01AB\r\n", true, ""},
      {"cbRememberPassword.Checked=TRUE\r\nProtectedPassword=01AB\r\n", false, "01AB"},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::FromText(std::string("[Main]\r\n") + c.text);
    AppIniStorage storage(document, "General");
    EncryptionChoice choice = ReadEncryptionChoice(storage);
    EXPECT_EQ(choice.encrypt, c.encrypt) << c.text;
    // The stored text is expected back unchanged; nothing is unsealed at this step.
    EXPECT_EQ(choice.protectedPassword, c.sealed) << c.text;
  }
}

}  // namespace
}  // namespace bv
