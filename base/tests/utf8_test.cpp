/*
 * Checks the UTF-8 helpers on accented, Cyrillic, Chinese and emoji text, and on malformed input.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(Utf8Test, ValidatesSequences) {
  for (const char* ok : {"", "abc", "Été", "Папка", "\u4E2D", "\U0001F600"}) EXPECT_TRUE(IsValidUtf8(ok)) << ok;
  // In order: a lone continuation byte, a cut sequence, an overlong slash, surrogate U+D800,
  // 0x110000 just past the limit, and a byte that can't lead.
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"}) {
    EXPECT_FALSE(IsValidUtf8(bad));
  }
}

TEST(Utf8Test, CutsAndMeasuresByCodePoint) {
  EXPECT_EQ(FirstCodePoints("ÉtéÉté", 4), "ÉtéÉ");
  EXPECT_EQ(FirstCodePoints("abc", 10), "abc");
  // The literal is split so that the hex escape doesn't swallow the letters b and c.
  EXPECT_EQ(FirstCodePoints("a\xFF" "bc", 2), "a\xFF");
  EXPECT_EQ(LastCodePointSize(""), 0u);
  EXPECT_EQ(LastCodePointSize("a\n"), 1u);
  EXPECT_EQ(LastCodePointSize("aé"), 2u);
  EXPECT_EQ(LastCodePointSize("a\U0001F600"), 4u);
  EXPECT_EQ(LastCodePointSize("a\xA9"), 1u);
}

TEST(Utf8Test, ConvertsUtf16LittleEndian) {
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\xE9\0\x3D\xD8\x00\xDE", 8)), "Aé\U0001F600");
  EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8" "A\0", 4)), "\uFFFDA");
}

TEST(Utf8Test, AsciiCaseRulesLeaveOtherBytesAlone) {
  EXPECT_EQ(AsciiLower("FRA Été"), "fra Été");
  EXPECT_EQ(AsciiUpper("d41d8cd9é"), "D41D8CD9é");
  EXPECT_TRUE(EqualsIgnoreAsciiCase("General", "gENERAL"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("General", "Genera"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("é", "É"));
}

}  // namespace
}  // namespace bv
