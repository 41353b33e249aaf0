/*
 * Edits paths purely as text: adds a final separator, swaps an extension, and splits a path into
 * folder and name. The folder part keeps its separator, so joining both parts gives the path back.
 */
#include "base/path_text.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(PathTextTest, TrailingSeparator) {
  EXPECT_EQ(WithTrailingSeparator("C:\\Sauvegardes"), "C:\\Sauvegardes\\");
  EXPECT_EQ(WithTrailingSeparator("C:\\Sauvegardes\\"), "C:\\Sauvegardes\\");
  EXPECT_EQ(WithTrailingSeparator("/tmp/x/"), "/tmp/x/");
  // Empty stays empty: a lone backslash would name the root of the current drive.
  EXPECT_EQ(WithTrailingSeparator(""), "");
  EXPECT_EQ(WithTrailingSeparator("C:"), "C:\\");
  EXPECT_EQ(WithTrailingSeparator("\\"), "\\");
  // Every caller takes this one, whatever the argument's type.
  const std::string blank;
  EXPECT_EQ(WithTrailingSeparator(blank), "");
  EXPECT_EQ(WithTrailingSeparator(std::string("D:\\x")), "D:\\x\\");
}

TEST(PathTextTest, ChangeFileExtension) {
  // The extension starts at the last dot of the last level. In C:\v1.2\prog the only dot belongs
  // to the folder, so .ini is appended, while b.tar.gz loses just .gz. The replacement need not
  // begin with a dot.
  const struct {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"C:\\Temp\\Brimvault.exe", "_updater.exe", "C:\\Temp\\Brimvault_updater.exe"},
      {"C:\\Temp\\Brimvault_updater.exe", ".ini", "C:\\Temp\\Brimvault_updater.ini"},
      {"C:\\Temp\\Brimvault_updater.exe", ".diz", "C:\\Temp\\Brimvault_updater.diz"},
      {"C:\\v1.2\\prog", ".ini", "C:\\v1.2\\prog.ini"},
      {"C:\\a\\b.tar.gz", ".zip", "C:\\a\\b.tar.zip"},
      {"C:\\a\\set-17.ini", "", "C:\\a\\set-17"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.expected) << c.path;
}

TEST(PathTextTest, FolderAndName) {
  EXPECT_EQ(ExtractFileDir("D:\\Sauv\\x-1.ini"), "D:\\Sauv\\");
  EXPECT_EQ(ExtractFileName("D:\\Sauv\\x-1.ini"), "x-1.ini");
  EXPECT_EQ(ExtractFileDir("x.ini"), "");
  EXPECT_EQ(ExtractFileName("x.ini"), "x.ini");
}

}  // namespace
}  // namespace bv
