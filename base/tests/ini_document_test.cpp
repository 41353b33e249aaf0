/*
 * Checks reading, changing and writing INI documents, in memory and on disk. Open decodes a file
 * by its byte order mark, or by the given codec when there is none, into sections and keys that
 * keep their order and are looked up without regard to case. Set and the erase calls change memory
 * only; Commit writes everything to the opened path and returns an error that is true on failure.
 * A file that does not exist opens empty, while one that could not be read keeps a load error that
 * blocks Commit.
 */
#include "base/ini_document.h"

#include <gtest/gtest.h>

#include "base/ansi_codec.h"
#include "base/tests/test_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace bv {
namespace {

using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

// A fixed code page keeps the expected bytes the same whatever the machine's own code page is.
const AnsiCodec& Cp1252() { return Windows1252Codec(); }

TEST(IniDocumentTest, WritesIndexFileLayoutExactly) {
  TestFolder dir;
  const std::string path = dir / "Sauvegarde-Brimvault-1229262005.ini";
  IniDocument doc = IniDocument::Open(path, Cp1252());
  // Set creates a section at its first use, which gives the order Dirs, Keys, General in the file.
  doc.Set("Dirs", "Sauvegarde-Brimvault-12292620050", "C:\\Données\\");
  doc.Set("Dirs", "Sauvegarde-Brimvault-12292620052", "D:\\Photos\\");
  doc.Set("Keys", "Sauvegarde-Brimvault-12292620050", "HKEY_CURRENT_USER\\Software\\Brimvault");
  doc.Set("General", "Name", "Sauvegarde-Brimvault");
  doc.Set("General", "Date", "14/12/2008 13:40:05");
  ASSERT_FALSE(doc.Commit());

  // A blank line follows each section, the last included. The literal is split after \xE9 because
  // the next letter, e, is a hex digit and would be read as part of the escape.
  EXPECT_EQ(ReadBytes(path),
            "[Dirs]\r\n"
            "Sauvegarde-Brimvault-12292620050=C:\\Donn\xE9" "es\\\r\n"
            "Sauvegarde-Brimvault-12292620052=D:\\Photos\\\r\n"
            "\r\n"
            "[Keys]\r\n"
            "Sauvegarde-Brimvault-12292620050=HKEY_CURRENT_USER\\Software\\Brimvault\r\n"
            "\r\n"
            "[General]\r\n"
            "Name=Sauvegarde-Brimvault\r\n"
            "Date=14/12/2008 13:40:05\r\n"
            "\r\n");
  EXPECT_EQ(test::ListFolder(dir.Path()), "Sauvegarde-Brimvault-1229262005.ini");  // no temporary left
}

TEST(IniDocumentTest, LeavesOutEmptySectionsButKeepsTheirPlace) {
  IniDocument doc;
  // Adding the sections first fixes their order: Keys gets its value after General below but is
  // still written before it, and Dirs stays empty and is left out.
  doc.AddSection("Dirs");
  doc.AddSection("Keys");
  doc.AddSection("General");
  doc.Set("General", "Name", "-");
  doc.Set("Keys", "-17", "HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
  EXPECT_EQ(doc.ToText(), "[Keys]\r\n-17=HKEY_LOCAL_MACHINE\\SOFTWARE\\X\r\n\r\n[General]\r\nName=-\r\n\r\n");
  IniDocument empty;
  EXPECT_EQ(empty.ToText(), "");
}

TEST(IniDocumentTest, ReadersMatchNamesWithoutCaseAndKeepFileOrder) {
  // Mixes the three line endings with spaces round names and values, a comment, a line without an
  // equals sign and a section that appears twice.
  const IniDocument doc = IniDocument::FromText(
      "stray=before any section\r\n"
      "[GENERAL]\r\n"
      "  name  =  Ma sauvegarde  \r\n"
      "; a comment line\r\n"
      "DATE=01/02/2009\n"
      "[dirs]\r"
      "S2=C:\\b\\\r"
      "S0=C:\\a\\\r\n"
      "line without equals\r\n"
      "S1=\r\n"
      "[ Keys ]\r\n"
      "k=a=b\r\n"
      "[Dirs]\r\n"
      "S9=C:\\z\\");
  EXPECT_EQ(doc.Get("General", "Name"), "Ma sauvegarde");
  EXPECT_EQ(doc.Get("general", "date"), "01/02/2009");
  // Only the first equals sign splits the line, so the value keeps the second.
  EXPECT_EQ(doc.Get("KEYS", "K"), "a=b");
  EXPECT_EQ(doc.Get("Dirs", "S1"), "");  // present and empty is not missing
  EXPECT_EQ(doc.Get("Dirs", "S3"), std::nullopt);
  EXPECT_EQ(doc.Get("Other", "S0"), std::nullopt);
  EXPECT_EQ(doc.GetOr("Dirs", "S3", "fallback"), "fallback");
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"GENERAL", "dirs", "Keys"}));
  // The second [Dirs] adds to the first despite the different case, so S9 follows the earlier
  // keys.
  EXPECT_EQ(doc.Keys("DIRS"), (std::vector<std::string>{"S2", "S0", "S1", "S9"}));
  // A key before any section header belongs to no section and is dropped.
  EXPECT_FALSE(doc.HasKey("General", "stray"));
}

// Searching all earlier sections for each of the 200,000 headers would take up to about ten
// thousand million comparisons. No time limit is checked, so such a slowdown shows only as a long
// run.
TEST(IniDocumentTest, AFileOfManySectionsIsReadInOnePass) {
  // A damaged file of a hundred thousand sections, each named twice in different case.
  constexpr int kSections = 100000;
  std::string text;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kSections; ++i) {
      text += (pass == 0 ? "[s" : "[S") + std::to_string(i) + "]\r\nk" + std::to_string(pass) + "=" + std::to_string(i) + "\r\n";
    }
  }
  const IniDocument doc = IniDocument::FromText(text);
  ASSERT_EQ(doc.Sections().size(), size_t(kSections));
  for (int i : {0, 1, 4242, kSections - 1}) {
    const std::string name = "s" + std::to_string(i);
    // k0 comes from the first pass and k1 from the second, which proves that the two spellings met
    // in one section.
    EXPECT_EQ(doc.Keys(name), (std::vector<std::string>{"k0", "k1"})) << name;
    EXPECT_EQ(doc.Get(name, "k1"), std::to_string(i));
  }
}

TEST(IniDocumentTest, OpenReadsExistingFileAndExtendsIt) {
  TestFolder dir;
  const std::string path = dir / "set.ini";
  WriteBytes(path, "[Dirs]\r\nS0=C:\\a\\\r\n\r\n[General]\r\nName=old\r\nDate=x\r\n\r\n");
  IniDocument doc = IniDocument::Open(path, Cp1252());
  EXPECT_FALSE(doc.LoadError());
  doc.Set("dirs", "s0", "C:\\new\\");  // replaced where it stands, keeps its written name
  doc.Set("Dirs", "S1", "C:\\b\\");
  // A section new to the file goes to the end, after General, and the existing sections stay in
  // place.
  doc.Set("Keys", "S0", "HKEY_USERS\\.DEFAULT");
  doc.Set("General", "Name", "new");
  ASSERT_FALSE(doc.Commit());
  EXPECT_EQ(ReadBytes(path),
            "[Dirs]\r\nS0=C:\\new\\\r\nS1=C:\\b\\\r\n\r\n"
            "[General]\r\nName=new\r\nDate=x\r\n\r\n"
            "[Keys]\r\nS0=HKEY_USERS\\.DEFAULT\r\n\r\n");
}

TEST(IniDocumentTest, EraseKeyAndSection) {
  IniDocument doc = IniDocument::FromText("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  // The result tells whether something was removed, so the same call returns false the second
  // time.
  EXPECT_TRUE(doc.EraseKey("a", "X"));
  EXPECT_FALSE(doc.EraseKey("a", "X"));
  EXPECT_TRUE(doc.EraseSection("b"));
  EXPECT_FALSE(doc.EraseSection("b"));
  EXPECT_EQ(doc.ToText(), "[A]\r\ny=2\r\n\r\n");
}

TEST(IniDocumentTest, WritesUtf8WithBomOnlyWhenTheCodePageCannotHoldAValue) {
  TestFolder dir;
  const std::string path = dir / "s.ini";
  IniDocument doc = IniDocument::Open(path, Cp1252());
  doc.Set("Dirs", "S0", "C:\\Été\\");
  ASSERT_FALSE(doc.Commit());
  // In this code page É is the byte C9 and é is E9, and no byte order mark is written.
  EXPECT_EQ(ReadBytes(path), "[Dirs]\r\nS0=C:\\\xC9t\xE9\\\r\n\r\n");

  // One value outside the code page switches the whole file: S0, written as single bytes before,
  // turns into UTF-8 as well.
  doc.Set("Dirs", "S1", "C:\\Документы\\");
  ASSERT_FALSE(doc.Commit());
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF[Dirs]\r\nS0=C:\\Été\\\r\nS1=C:\\Документы\\\r\n\r\n");

  // The codec passed here is overruled by the byte order mark in the file.
  const IniDocument back = IniDocument::Open(path, Cp1252());
  EXPECT_EQ(back.Get("Dirs", "S0"), "C:\\Été\\");
  EXPECT_EQ(back.Get("Dirs", "S1"), "C:\\Документы\\");
}

TEST(IniDocumentTest, ReadsAnsiBomUtf8AndUtf16Files) {
  // The text is full of zero bytes, so its length is taken from the array size less the closing
  // zero. The last pair, AC 20, is the euro sign with its low byte first.
  static constexpr char kUtf16[] = "\xFF\xFE[\0G\0]\0\r\0\n\0N\0a\0m\0e\0=\0C\0a\0f\0\xE9\0 \0\xAC\x20";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"ANSI", "[G]\r\nName=Caf\xE9 \x80\r\n"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF[G]\r\nName=Café €\r\n"},
      {"UTF-16LE with BOM", std::string(kUtf16, sizeof kUtf16 - 1)},
  };
  TestFolder dir;
  for (const auto& c : cases) {
    WriteBytes(dir / "in.ini", c.bytes);
    EXPECT_EQ(IniDocument::Open(dir / "in.ini", Cp1252()).Get("g", "name"), "Café €") << c.what;
  }
}

TEST(IniDocumentTest, MissingFileOpensEmptyAndDiscardWritesNothing) {
  TestFolder dir;
  IniDocument doc = IniDocument::Open(dir / "none.ini", Cp1252());
  EXPECT_FALSE(doc.LoadError());
  EXPECT_TRUE(doc.SectionNames().empty());
  doc.Set("General", "Name", "x");
  // Discard empties the document again, so the value set above never reaches the disk.
  doc.Discard();
  EXPECT_TRUE(doc.SectionNames().empty());
  EXPECT_FALSE(test::Exists(dir / "none.ini"));
}

TEST(IniDocumentTest, RefusesToWriteWhatWouldReadBackDifferently) {
  // Set accepts these in memory and Commit is what refuses. Written out, the key "a=b-17" with
  // value x would read back as key "a" with value "b-17=x"; the others would be trimmed, taken for
  // a comment or section, or broken over lines.
  const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"a=b-17", "x"}, {" lead-17", "x"}, {"trail-17 ", "x"}, {";c-17", "x"}, {"[s-17", "x"},
      {"line\nbreak", "x"}, {"k", "two\r\nlines"},
  };
  TestFolder dir;
  for (const auto& c : cases) {
    WriteBytes(dir / "keep.ini", "[S]\r\nold=1\r\n\r\n");
    IniDocument doc = IniDocument::Open(dir / "keep.ini", Cp1252());
    doc.Set("S", c.key, c.value);
    EXPECT_TRUE(doc.Commit()) << c.key;
    // The refusal must come before the file is touched, so its old contents remain.
    EXPECT_EQ(ReadBytes(dir / "keep.ini"), "[S]\r\nold=1\r\n\r\n") << c.key;
  }
  EXPECT_TRUE(IsWritableKey("Sauvegarde-Brimvault-12292620050"));
  // Spaces inside a key are fine, since reading trims only the ends.
  EXPECT_TRUE(IsWritableKey("in side"));
}

TEST(IniDocumentTest, CommitFailsWithoutTouchingAnythingWhenTheFolderIsMissing) {
  TestFolder dir;
  IniDocument doc = IniDocument::Open(dir / "missing/x.ini", Cp1252());
  // Opening in a folder that does not exist still gives a usable document; the error first appears
  // at Commit.
  doc.Set("S", "k", "v");
  EXPECT_TRUE(doc.Commit());
  EXPECT_EQ(test::ListFolder(dir.Path()), "");
  EXPECT_TRUE(IniDocument().Commit());  // bound to no file
}

TEST(IniDocumentTest, HandlesPathsOutsideTheCodePage) {
  TestFolder dir;
  test::MakeFolder(dir / "Папка");
  // The code page applies to the contents only, so a path it cannot express must still open and be
  // written.
  const std::string path = dir / "Папка/настройки.ini";
  IniDocument doc = IniDocument::Open(path, Cp1252());
  doc.Set("Main", "Skin", "x");
  ASSERT_FALSE(doc.Commit());
  EXPECT_EQ(ReadBytes(path), "[Main]\r\nSkin=x\r\n\r\n");
  EXPECT_EQ(IniDocument::Open(path).Get("main", "skin"), "x");
}

#ifdef _WIN32
TEST(IniDocumentTest, FileThatCannotBeReadIsNeverOverwritten) {
  TestFolder dir;
  const std::string path = dir / "locked.ini";
  WriteBytes(path, "[S]\r\nk=1\r\n\r\n");
  const std::wstring wide(path.begin(), path.end());  // the test folder's path is ASCII
  // A share mode of 0 makes other attempts to open the file fail while this handle is open, which
  // forces the read error.
  HANDLE lock = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  IniDocument doc = IniDocument::Open(path, Cp1252());
  // The handle is closed before Commit, so the refusal below comes from the remembered load error
  // and not from the lock. Writing then would have replaced k=1 with a document that never saw it.
  CloseHandle(lock);
  EXPECT_TRUE(doc.LoadError());
  doc.Set("S", "other", "2");
  EXPECT_TRUE(doc.Commit());
  EXPECT_EQ(ReadBytes(path), "[S]\r\nk=1\r\n\r\n");
}
#endif

}  // namespace
}  // namespace bv
