/*
 * Checks how the text of an update descriptor becomes usable values. CutItems splits it at a mark
 * and at blanks, ParseUpdateDescriptorText takes the values from those items by position and the
 * notes from the raw text, and ParseUpdateDescriptor first decodes the bytes. ParseVersion then
 * makes four comparable numbers of a version text. Most descriptor tests extend kPairs with a
 * comment part of their own.
 */
#include "update/update_descriptor.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

// Seven names and seven values, so 14 items. A usable descriptor needs 16, which leaves two for
// the comment marker and the first word after it.
const std::string kPairs =
    "Version#1.0.1.22\r\n"
    "File#http://www.brimvault.org/files/Brimvault.exe\r\n"
    "Size#1234567\r\n"
    "MD5#0123456789abcdef0123456789ABCDEF\r\n"
    "Author#Jean\r\n"
    "Mail#jean@brimvault.org\r\n"
    "Web#http://www.brimvault.org/\r\n";

TEST(CutItemsTest, ItemRule) {
  using Items = std::vector<std::string>;
  // Blanks in a row separate once, and a mark takes in the blanks around it. Two marks leave an
  // empty item between them. A mark as the very last character also gives an empty item, but with
  // blanks after it, as in the a#\r\n case, it gives none.
  const struct {
    const char* text;
    Items items;
  } cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"a#b", {"a", "b"}},
      {"  a # b  c\r\nd", {"a", "b", "c", "d"}},
      {"a##b", {"a", "", "b"}},
      {"a # # b", {"a", "", "b"}},
      {"a#", {"a", ""}},
      {"a #", {"a", ""}},
      {"a#\r\n", {"a"}},
      {"#a", {"", "a"}},
      {"Caf\xE9#\xFF", {"Caf\xE9", "\xFF"}},
      {std::string_view("a#b\0c#d", 7).data(), {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CutItems(c.text, '#'), c.items) << c.text;
  // The explicit length of 7 hands CutItems the characters behind the NUL as well, and it still
  // stops there: c and d do not appear.
  EXPECT_EQ(CutItems(std::string_view("a b\0c d", 7), '#'), (Items{"a", "b"}));
  EXPECT_EQ(CutItems("1.0.1.21", '.'), (Items{"1", "0", "1", "21"}));
}

TEST(UpdateDescriptorTest, SevenPairsAndOneWordOfNotesAreUsable) {
  const auto d = ParseUpdateDescriptorText(kPairs + "comment#Corrections\r\n");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->NewVer, "1.0.1.22");
  EXPECT_EQ(d->FileToDown, "http://www.brimvault.org/files/Brimvault.exe");
  EXPECT_EQ(d->FileSize, "1234567");
  EXPECT_EQ(d->FileMD5, "0123456789abcdef0123456789ABCDEF");
  EXPECT_EQ(d->Author, "Jean");
  EXPECT_EQ(d->Mail, "jean@brimvault.org");
  EXPECT_EQ(d->WebPage, "http://www.brimvault.org/");
  EXPECT_EQ(d->Notes, "Corrections\r");  // the final character of the body is never part of the notes
}

TEST(UpdateDescriptorTest, UsableOnlyWithSixteenItems) {
  EXPECT_FALSE(ParseUpdateDescriptorText(""));
  EXPECT_FALSE(ParseUpdateDescriptorText("<html><body>404 Not Found</body></html>"));
  EXPECT_FALSE(ParseUpdateDescriptorText(kPairs));
  // With nothing behind it, the mark yields an empty sixteenth item, so the descriptor counts as
  // usable although its notes are empty.
  const auto ends_with_marker = ParseUpdateDescriptorText(kPairs + "comment#");
  ASSERT_TRUE(ends_with_marker);
  EXPECT_EQ(ends_with_marker->Notes, "");
  EXPECT_FALSE(ParseUpdateDescriptorText(kPairs + "comment#\r\n"));  // only 15 items
}

TEST(UpdateDescriptorTest, NotesKeepBlanksLineEndsAndHashes) {
  const auto d = ParseUpdateDescriptorText(kPairs + "comment#Version 1.0.1.22\r\n- l\\'export #2\r\n");
  ASSERT_TRUE(d);
  // The notes run from behind the marker to just before the last character, so of the closing CR
  // LF only the LF is lost. Blanks and further marks inside them are kept, since they are not
  // rebuilt from the items.
  EXPECT_EQ(d->Notes, "Version 1.0.1.22\r\n- l\\'export #2\r");
  // The marker is matched with its case; without it the notes are empty.
  const auto upper = ParseUpdateDescriptorText(kPairs + "COMMENT#a b\r\n");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->Notes, "");
}

TEST(UpdateDescriptorTest, ValueWithABlankShiftsLaterValues) {
  std::string body = kPairs + "comment#x y\r\n";
  // The extra word makes one more item, so everything behind it moves up by one place: where the
  // mail address was expected now stands the name Mail, and where the page was expected stands
  // Web.
  body.replace(body.find("Jean"), 4, "Jean Dupont");
  const auto d = ParseUpdateDescriptorText(body);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Author, "Jean");
  EXPECT_EQ(d->Mail, "Mail");
  EXPECT_EQ(d->WebPage, "Web");
}

TEST(UpdateDescriptorTest, BodyBytesAreAnsiOrUtf8AfterABom) {
  // E9 is é in Windows-1252 but no complete character in UTF-8, so this body reads correctly only
  // through the codec.
  std::string ansi = kPairs + "comment#R\xE9sum\xE9\r\n";
  ansi.replace(ansi.find("Jean"), 4, "Ren\xE9");
  const auto a = ParseUpdateDescriptor(ansi, Windows1252Codec());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Author, "René");
  EXPECT_EQ(a->Notes, "Résumé\r");
  const auto u = ParseUpdateDescriptor("\xEF\xBB\xBF" + kPairs + "comment#Résumé é", Windows1252Codec());
  ASSERT_TRUE(u);
  EXPECT_EQ(u->Notes, "Résumé ");  // the final character is a whole character, not a byte
}

TEST(UpdateDescriptorTest, NotesComeFromTheTextBeforeANul) {
  // The NUL is added as a string of its own because a literal joined to a std::string would end at
  // it.
  const struct {
    std::string body;
    std::string notes;
  } cases[] = {
      // A NUL ends the text: a marker behind it is not looked at.
      {kPairs + "x#y" + std::string(1, '\0') + "comment#hidden\r\n", ""},
      {kPairs + "comment#" + std::string(1, '\0') + "comment#hidden\r\n", ""},
      // The notes end with the text's next-to-last character, not the body's.
      {kPairs + "comment#visible\r\n" + std::string(1, '\0') + "tail", "visible\r"},
      {kPairs + "comment#ab" + std::string(1, '\0'), "a"},
  };
  for (const auto& c : cases) {
    const auto d = ParseUpdateDescriptorText(c.body);
    ASSERT_TRUE(d) << c.body;
    EXPECT_EQ(d->Notes, c.notes) << c.body;
  }
}

TEST(VersionTest, ParsesFourParts) {
  // Each part is read as a 32-bit number and cut to a signed 16-bit one: 65535 becomes -1 and
  // 65536 becomes 0, while 99999999999 does not fit and makes the whole version unreadable. Fewer
  // than four parts, or an empty or non-numeric one among them, fail too.
  const struct {
    const char* text;
    std::optional<Version> version;
  } cases[] = {
      {"1.0.1.21", Version{1, 0, 1, 21}},
      {"1.0.1.21.7", Version{1, 0, 1, 21}},
      {"1.0.1", std::nullopt},
      {"", std::nullopt},
      {"1.0.a.21", std::nullopt},
      {"1.0..1", std::nullopt},
      {"32767.0.0.65535", Version{32767, 0, 0, -1}},
      {"65536.-1.0.0", Version{0, -1, 0, 0}},
      {"1.0.1.99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseVersion(c.text), c.version) << c.text;
}

TEST(VersionTest, ComparesPartByPartAsNumbers) {
  // As text 1.10 would sort before 1.9, because the character 1 is less than 9; as numbers 10 is
  // greater.
  EXPECT_GT(*ParseVersion("1.10.0.0"), *ParseVersion("1.9.0.0"));
  EXPECT_GT(*ParseVersion("1.0.1.22"), *ParseVersion("1.0.1.21"));
  EXPECT_GT(*ParseVersion("2.0.0.0"), *ParseVersion("1.99.99.99"));
  EXPECT_EQ(*ParseVersion("1.0.1.21.9"), *ParseVersion("1.0.1.21"));
  EXPECT_LT(*ParseVersion("1.0.1.20"), *ParseVersion("1.0.1.21"));
}

}  // namespace
}  // namespace bv
