/*
 * Checks the release notes kept beside an updater: WriteReleaseNotes stores text as a .diz file
 * named after the program, and ReadReleaseNotes turns that file back into lines, each with a flag
 * for headings. SplitReleaseNotes, which cuts text into the same kind of lines, is tested without
 * a file. The tests that look at accents or bytes name Windows1252Codec, so what they expect does
 * not hang on the machine's own code page.
 */
#include "update/release_notes.h"

#include <gtest/gtest.h>

#include "base/tests/test_folder.h"

namespace bv {
namespace {

using Lines = std::vector<NoteLine>;

TEST(ReleaseNotesTest, WritesNotesUnchangedThenCrLf) {
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  ASSERT_TRUE(WriteReleaseNotes(updater, "Version 1.0.1.22\r\n- Corrigé l\\'export #2\r", Windows1252Codec()));
  // The é becomes the single byte E9, while the backslash before the apostrophe stays in the file
  // and is dropped only on reading.
  EXPECT_EQ(test::ReadBytes(dir / "Brimvault_updater.diz"), "Version 1.0.1.22\r\n- Corrig\xE9 l\\'export #2\r\r\n");
  // The final CR of the notes and the added CR LF read as one more, empty, line.
  EXPECT_EQ(ReadReleaseNotes(updater, Windows1252Codec()),
            (Lines{{true, "Version 1.0.1.22"}, {false, "- Corrigé l'export #2"}, {false, ""}}));

  ASSERT_TRUE(WriteReleaseNotes(updater, "", Windows1252Codec()));
  EXPECT_EQ(test::ReadBytes(dir / "Brimvault_updater.diz"), "\r\n");
  EXPECT_EQ(ReadReleaseNotes(updater, Windows1252Codec()), (Lines{{false, ""}}));
}

TEST(ReleaseNotesTest, NotesOutsideTheCodePageStayReadable) {
  test::TestFolder dir;
  const std::string updater = dir / "u.exe";
  ASSERT_TRUE(WriteReleaseNotes(updater, "Версия 2", Windows1252Codec()));
  EXPECT_EQ(ReadReleaseNotes(updater, Windows1252Codec()), (Lines{{false, "Версия 2"}}));
}

TEST(ReleaseNotesTest, NotesThatLookLikeAByteOrderMarkReadBackExactly) {
  test::TestFolder dir;
  const std::string updater = dir / "u.exe";
  // In Windows-1252, ï»¿ is EF BB BF and ÿþ is FF FE, both of which a reader would take for a
  // byte-order mark. Such notes are therefore written as UTF-8 behind a real mark; a partial or
  // later match needs no such care.
  const struct {
    const char* notes;
    bool bom_form;  // written as UTF-8 after a byte-order mark
  } cases[] = {
      {"ï»¿Nouveautés", true}, {"ï»¿", true}, {"ÿþ2 lignes", true}, {"ÿþ", true},
      {"ï»", false},  {"ÿ", false},  {"þÿ", false},  {"»¿ï", false},  {"Été ÿþ", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteReleaseNotes(updater, c.notes, Windows1252Codec())) << c.notes;
    const std::string bytes = test::ReadBytes(dir / "u.diz");
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, c.bom_form) << c.notes;
    EXPECT_EQ(ReadReleaseNotes(updater, Windows1252Codec()), (Lines{{false, c.notes}})) << c.notes;
  }
}

TEST(ReleaseNotesTest, MissingFileMeansNoNotes) {
  test::TestFolder dir;
  EXPECT_EQ(ReadReleaseNotes(dir / "u.exe"), std::nullopt);
  EXPECT_FALSE(WriteReleaseNotes(dir / "no/folder/u.exe", "x"));
}

TEST(ReleaseNotesTest, LineEndsHeadingsAndApostrophes) {
  EXPECT_EQ(SplitReleaseNotes("a\r\nb\nc\rd"), (Lines{{false, "a"}, {false, "b"}, {false, "c"}, {false, "d"}}));
  EXPECT_EQ(SplitReleaseNotes("a\r\n\r\n"), (Lines{{false, "a"}, {false, ""}}));
  EXPECT_EQ(SplitReleaseNotes(""), Lines{});
  // Only a backslash directly before an apostrophe goes: of two, the first stays, and the one
  // before x stays too.
  EXPECT_EQ(SplitReleaseNotes("l\\'a \\\\'b \\x"), (Lines{{false, "l'a \\'b \\x"}}));
  const struct {
    const char* line;
    bool heading;
  } cases[] = {
      {"version 1.0", true}, {"Version 1.0", true}, {"VERSION 2", true}, {"version ", true},
      {" version 1.0", false}, {"versions 1", false}, {"version", false}, {"Version\t1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitReleaseNotes(c.line), (Lines{{c.heading, c.line}})) << c.line;
}

}  // namespace
}  // namespace bv
