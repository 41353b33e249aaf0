/*
 * Checks how typed settings map onto ini text: paths to sections and keys, booleans, quoted texts
 * and lists. Several tests write through one storage, turn the document into text and read it
 * through a second one, so they cover the file form and not just the values in memory.
 * Hand-written input shows which damage gives no value and which is passed over.
 */
#include "base/app_ini_storage.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

// The last backslash splits the path, so "Main\Sub\Left" is key "Left" in section "Main\Sub". A
// path without one goes to the section given to the constructor.
TEST(AppIniStorageTest, PathsNameSectionAndKey) {
  IniDocument document;
  AppIniStorage storage(document, "General");
  storage.WriteString("Main\\eNameForSave.Text", "Sauvegarde-Brimvault");
  storage.WriteString("Loose", "x");
  storage.WriteInteger("Main\\Sub\\Left", -12);
  // Sections stand in the order of their first write.
  EXPECT_EQ(document.ToText(),
            "[Main]\r\neNameForSave.Text=Sauvegarde-Brimvault\r\n\r\n"
            "[General]\r\nLoose=x\r\n\r\n"
            "[Main\\Sub]\r\nLeft=-12\r\n\r\n");
  EXPECT_EQ(storage.ReadString("Main\\eNameForSave.Text"), "Sauvegarde-Brimvault");
  EXPECT_EQ(storage.ReadString("Loose"), "x");
  EXPECT_EQ(storage.ReadInteger("Main\\Sub\\Left"), -12);
  EXPECT_EQ(storage.ReadString("Main\\Missing"), std::nullopt);
  // Text that is no number reads as no value, just like a missing key.
  EXPECT_EQ(storage.ReadInteger("Main\\eNameForSave.Text"), std::nullopt);
}

// Letter case does not matter. An unknown word ("oui") and a missing key ("h") both give no value,
// so a caller's default covers both.
TEST(AppIniStorageTest, BooleansReadEveryFormAndWriteTrueOrFalse) {
  IniDocument document = IniDocument::FromText(
      "[Main]\r\na=YES\r\nb=Y\r\nc=NO\r\nd=N\r\ne=true\r\nf=False\r\ng=oui\r\n");
  AppIniStorage storage(document, "General");
  const struct {
    const char* key;
    std::optional<bool> value;
  } cases[] = {{"a", true}, {"b", true}, {"c", false}, {"d", false},
               {"e", true}, {"f", false}, {"g", std::nullopt}, {"h", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(storage.ReadBool(std::string("Main\\") + c.key), c.value) << c.key;
  storage.WriteBool("Main\\a", true);
  storage.WriteBool("Main\\c", false);
  // Writing replaces the old form, here YES, even though the meaning is the same.
  EXPECT_EQ(document.Get("Main", "a"), "TRUE");
  EXPECT_EQ(document.Get("Main", "c"), "FALSE");
}

TEST(AppIniStorageTest, TextsReadBackAsWritten) {
  const char* texts[] = {"", "plain", " leading", "trailing ", "  both  ", "\"quoted\"", "\"", "a \"b\" c",
                         "C:\\Dossier\\", "x=y", "Clé à café"};
  IniDocument document;
  AppIniStorage storage(document, "General");
  for (size_t i = 0; i < std::size(texts); ++i) storage.WriteString("Main\\t" + std::to_string(i), texts[i]);
  // Going through text matters here: an unquoted leading space could be lost when the line is
  // parsed.
  IniDocument reread = IniDocument::FromText(document.ToText());
  AppIniStorage back(reread, "General");
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(back.ReadString("Main\\t" + std::to_string(i)), texts[i]) << i;
  // "t2" is the text " leading", and its quotes exist only in the document; ReadString removes
  // them.
  EXPECT_EQ(document.Get("Main", "t2"), "\" leading\"");
}

TEST(AppIniStorageTest, ListsReplaceTheirWholeSection) {
  IniDocument document;
  AppIniStorage storage(document, "General");
  // A list never written has no value, unlike the one written empty at the end of this test, which
  // reads as a list of no lines.
  EXPECT_EQ(storage.ReadList("Main\\lbDirForSave.Items"), std::nullopt);
  storage.WriteList("Main\\lbDirForSave.Items", {"C:\\Un\\", "D:\\Deux", " trois "});
  storage.WriteList("Main\\lbDirForSave.Items", {"C:\\Un\\"});
  // The first write left Item0 to Item2. The shorter second one must remove Item1 and Item2, or
  // old lines would stay in the file.
  EXPECT_EQ(document.Keys("Main\\lbDirForSave.Items"), (std::vector<std::string>{"Count", "Item0"}));
  IniDocument reread = IniDocument::FromText(document.ToText());
  AppIniStorage back(reread, "General");
  EXPECT_EQ(back.ReadList("Main\\lbDirForSave.Items"), (std::vector<std::string>{"C:\\Un\\"}));
  storage.WriteList("Main\\lbKeyForSave.Items", {});
  EXPECT_EQ(storage.ReadList("Main\\lbKeyForSave.Items"), std::vector<std::string>{});
}

TEST(AppIniStorageTest, HandWrittenListsAreReadAsFarAsTheyMakeSense) {
  IniDocument document = IniDocument::FromText(
      "[Main\\a]\r\nCount=3\r\nItem0=un\r\nItem2=trois\r\n"
      "[Main\\b]\r\nCount=-1\r\n"
      "[Main\\c]\r\nCount=beaucoup\r\nItem0=x\r\n");
  AppIniStorage storage(document, "General");
  // The missing Item1 is skipped and does not end the list. A negative or non-numeric Count gives
  // no list at all.
  EXPECT_EQ(storage.ReadList("Main\\a"), (std::vector<std::string>{"un", "trois"}));
  EXPECT_EQ(storage.ReadList("Main\\b"), std::nullopt);
  EXPECT_EQ(storage.ReadList("Main\\c"), std::nullopt);
}

// Lines come back in the order of their numbers, not of the file: Item5 comes before
// Item2147483646. A number must be below Count, so with Count=2 the line Item2 is left out.
TEST(AppIniStorageTest, ListsReadOnlyTheLinesThatExist) {
  // A damaged or hostile count must not make the reader walk to it.
  const struct {
    const char* file;
    // Keys match without regard to case and the first duplicate wins. Numbers with a leading zero
    // or a sign, or no number, are not list lines. A Count too large for a 32-bit int gives no
    // list, while a huge one that fits is accepted.
    std::optional<std::vector<std::string>> lines;
  } cases[] = {
      {"[L]\r\nCount=2000000000\r\nItem0=a\r\nItem1=b\r\n", std::vector<std::string>{"a", "b"}},
      {"[L]\r\nCount=2147483647\r\n", std::vector<std::string>{}},
      {"[L]\r\nCount=2147483647\r\nItem2147483646=last\r\nItem5=five\r\n",
       std::vector<std::string>{"five", "last"}},
      {"[L]\r\nCount=2\r\nItem1=b\r\nItem0=a\r\nItem2=beyond\r\n", std::vector<std::string>{"a", "b"}},
      {"[L]\r\nCount=3\r\nItem1=first\r\nitem1=second\r\n", std::vector<std::string>{"first"}},
      {"[L]\r\nCount=3\r\nItem01=x\r\nItem+1=y\r\nItem=z\r\nItem-1=w\r\nItem2=\"q\"\r\n",
       std::vector<std::string>{"q"}},
      {"[L]\r\nCount=99999999999\r\nItem0=a\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::FromText(c.file);
    AppIniStorage storage(document, "General");
    EXPECT_EQ(storage.ReadList("L"), c.lines) << c.file;
  }
}

}  // namespace
}  // namespace bv
