/*
 * Checks how a backup set gets its number and how that number runs through the names of the set's
 * files. A local moment becomes whole seconds since 1970, the number joins the backup name to make
 * a stem, and an entry's index appended to the stem gives its archive and export paths. Further
 * tests go back from an index file's path to its entries, sort usable names from refused ones, and
 * check the elapsed-time text. Only the last test reads the clock.
 */
#include "base/backup_names.h"

#include <gtest/gtest.h>

#include "base/elapsed_time.h"

namespace bv {
namespace {

// The wall clock is counted as it stands, with no time zone applied: 2008-12-14 is day 14227 and
// 13:40:05 is second 49205, so 14227 * 86400 + 49205 = 1229262005.
TEST(BackupNamesTest, SetNumberFromLocalMoment) {
  const struct {
    LocalDateTime moment;
    std::int64_t expected;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0}, 0},
      {{2008, 12, 14, 13, 40, 5, 0}, 1229262005},
      {{2008, 12, 14, 13, 40, 5, 499}, 1229262005},
      {{2008, 12, 14, 13, 40, 5, 500}, 1229262005},  // just below the half in binary
      {{2008, 12, 14, 13, 40, 6, 500}, 1229262006},  // an exact half goes to the even neighbour
      {{2008, 12, 14, 13, 40, 7, 500}, 1229262008},
      {{2026, 12, 16, 22, 24, 27, 501}, 1797459868},
      {{2000, 2, 29, 23, 59, 59, 0}, 951868799},
      {{2038, 1, 19, 3, 14, 8, 0}, 2147483648},  // past 32 bits
      {{1899, 12, 30, 0, 0, 0, 0}, -2209161600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackupSetNumber(c.moment), c.expected) << c.moment.year << "-" << c.moment.month << "-" << c.moment.day;
  }
  // Days from 1899-12-30 to 1970-01-01 are 25569, and noon adds the half. The same 25569 days
  // times 86400 give the -2209161600 expected above.
  EXPECT_DOUBLE_EQ(DaysSince18991230({1970, 1, 1, 12, 0, 0, 0}), 25569.5);
}

TEST(BackupNamesTest, NamesOfTheFilesOfASet) {
  const std::string folder = BackupFolder("D:\\Sauvegardes");
  EXPECT_EQ(folder, "D:\\Sauvegardes\\");
  EXPECT_EQ(BackupFolder("D:\\Sauvegardes\\"), "D:\\Sauvegardes\\");
  const std::string stem = BackupStem("Sauvegarde-Brimvault", 1229262005);
  EXPECT_EQ(stem, "Sauvegarde-Brimvault-1229262005");
  EXPECT_EQ(BackupStem("", 1229262005), "-1229262005");
  // Nothing separates the set number from the entry index, so 1229262005 and 12 run together as
  // 122926200512.
  EXPECT_EQ(EntryIdentifier(stem, 12), "Sauvegarde-Brimvault-122926200512");
  EXPECT_EQ(IndexFilePath(folder, stem), "D:\\Sauvegardes\\Sauvegarde-Brimvault-1229262005.ini");
  EXPECT_EQ(FolderArchivePath(folder, stem, 1), "D:\\Sauvegardes\\Sauvegarde-Brimvault-12292620051.zip");
  EXPECT_EQ(KeyExportPath(folder, stem, 0), "D:\\Sauvegardes\\Sauvegarde-Brimvault-12292620050.reg");

  // The folder comes from the index file's own path, so entries are looked for beside it on E: and
  // not where the set was first written.
  const std::string index = "E:\\Autre\\Sauvegarde-Brimvault-1229262005.ini";
  EXPECT_EQ(ArchivePathOfEntry(index, "Sauvegarde-Brimvault-12292620051"), "E:\\Autre\\Sauvegarde-Brimvault-12292620051.zip");
  EXPECT_EQ(ExportPathOfEntry(index, "Sauvegarde-Brimvault-12292620050"), "E:\\Autre\\Sauvegarde-Brimvault-12292620050.reg");
  EXPECT_EQ(StemOfIndexFile(index), "Sauvegarde-Brimvault-1229262005");
}

TEST(BackupNamesTest, UsableBackupNames) {
  for (const char* ok : {"Sauvegarde-Brimvault", "Mes documents", "Été 2008", "a.b"}) {
    EXPECT_TRUE(IsUsableBackupName(ok)) << ok;
  }
  // Besides characters Windows bars from file names, this covers what would spoil an INI key
  // starting with the name: an equals sign, a leading space, semicolon or bracket.
  for (const char* bad : {"", "a\\b", "a/b", "c:", "*", "?", "\"", "<", ">", "|", "tab\t", "a=b", " lead", ";x", "[x"}) {
    EXPECT_FALSE(IsUsableBackupName(bad)) << bad;
  }
}

TEST(BackupNamesTest, DeviceNamesInAnyCaseWithOrWithoutExtension) {
  // The part before the first dot decides, with trailing spaces dropped, so "com1 . txt" is a
  // device. The byte pairs are superscript one and three, which count as port digits.
  for (const char* device : {"CON", "con", "Prn", "AUX", "NUL", "NUL.x", "nul.tar.gz", "COM1", "com1", "COM9",
                             "COM0", "LPT1", "LPT9.txt", "lpt5", "CON.", "CON..", "NUL ", "NUL .x", "com1 . txt",
                             "CONIN$", "conout$.log", "COM\xC2\xB9", "lpt\xC2\xB3.txt"}) {
    EXPECT_TRUE(IsDeviceName(device)) << device;
    EXPECT_FALSE(IsUsableBackupName(device)) << device;
  }
  // A port takes exactly one digit, so COM10 and bare COM are ordinary names.
  for (const char* name : {"CONSOLE", "CON-1", "NUL1", "COM", "COM10", "LPT", "LPTA", "xNUL", "x.CON", "AUXILIAIRE",
                           "COM\xC2\xB4", "Nuit", "Connexions.zip", "Sauvegarde-Brimvault"}) {
    EXPECT_FALSE(IsDeviceName(name)) << name;
    EXPECT_TRUE(IsUsableBackupName(name)) << name;
  }
}

TEST(ElapsedTimeTest, HoursMinutesSecondsWithDaysDropped) {
  using std::chrono::milliseconds;
  // Milliseconds are cut, not rounded (65,999 still shows 5 seconds), and a negative span shows as
  // zero.
  const struct {
    long long ms;
    const char* text;
  } cases[] = {
      {0, "00 H 00 Min 00 Sec"},        {65'000, "00 H 01 Min 05 Sec"},
      {65'999, "00 H 01 Min 05 Sec"},   {3'600'000 * 23LL + 59'000 * 60 + 59'000, "23 H 59 Min 59 Sec"},
      {86'400'000 + 3'723'000, "01 H 02 Min 03 Sec"}, {-5'000, "00 H 00 Min 00 Sec"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedTimeText(milliseconds(c.ms)), c.text) << c.ms;
}

TEST(LocalDateTimeTest, CurrentMomentIsPlausible) {
  const LocalDateTime now = CurrentLocalDateTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_GT(BackupSetNumber(now), 1577836800 - 86400);
}

}  // namespace
}  // namespace bv
