/*
 * Checks the conversion between UTF-8 and ANSI bytes, and the file text built on it. The codec
 * must refuse text it cannot hold instead of replacing characters, because EncodeFileText relies
 * on that refusal to choose UTF-8 with a byte order mark.
 */
#include "base/ansi_codec.h"

#include <gtest/gtest.h>

#include "base/file_text.h"

namespace bv {
namespace {

TEST(AnsiCodecTest, Windows1252MapsEveryByteBothWays) {
  const AnsiCodec& codec = Windows1252Codec();
  std::string all;
  // This includes bytes such as 0x81 to which Windows-1252 assigns no character; they must survive
  // the round trip too.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const auto text = codec.FromAnsi(all);
  ASSERT_TRUE(text);
  EXPECT_EQ(codec.ToAnsi(*text), all);
  // The first three bytes stand for characters beyond U+00FF, while 0xE9 and 0xFF equal their code
  // points.
  EXPECT_EQ(codec.FromAnsi("\x80\x8C\x9F\xE9\xFF"), "€ŒŸéÿ");
  EXPECT_EQ(codec.ToAnsi("€ŒŸéÿ"), "\x80\x8C\x9F\xE9\xFF");
}

TEST(AnsiCodecTest, Windows1252RefusesWhatItCannotHold) {
  const AnsiCodec& codec = Windows1252Codec();
  // The first three texts lie outside the code page. The last two are not valid UTF-8: a lead byte
  // with nothing after it, and bytes UTF-8 does not use.
  for (const char* text : {"Папка", "a\u0100", "\u4E2D", "\xC3", "\xFF\xFE"}) {
    EXPECT_EQ(codec.ToAnsi(text), std::nullopt) << text;
  }
  EXPECT_EQ(codec.ToAnsi(""), "");
}

TEST(FileTextTest, EncodesAnsiOrUtf8WithBomAndDecodesBoth) {
  const AnsiCodec& codec = Windows1252Codec();
  EXPECT_EQ(EncodeFileText("Été", codec), "\xC9t\xE9");
  // One character outside the code page turns the whole text into UTF-8, so "É" is no longer the
  // single byte 0xC9.
  EXPECT_EQ(EncodeFileText("Été Ж", codec), "\xEF\xBB\xBF" "Été Ж");
  EXPECT_EQ(DecodeFileText("\xC9t\xE9", codec), "Été");
  EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF" "Été Ж", codec), "Été Ж");
  EXPECT_EQ(DecodeFileText("", codec), "");
}

TEST(FileTextTest, TextThatLooksLikeAByteOrderMarkIsWrittenWithOne) {
  const AnsiCodec& codec = Windows1252Codec();
  // Written as ANSI, "ï»¿" would be the bytes EF BB BF and "ÿþ" FF FE, which a reader could take
  // for a mark. Half a mark, or one not at the start, stays ANSI.
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"ï»¿x", "\xEF\xBB\xBF" "ï»¿x"},
      {"ÿþx", "\xEF\xBB\xBF" "ÿþx"},
      {"ï»x", "\xEF\xBB" "x"},
      {"ÿx", "\xFF" "x"},
      {"xÿþ", "x\xFF\xFE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeFileText(c.text, codec), c.bytes) << c.text;
    // Whichever form was chosen, decoding must give the text back.
    EXPECT_EQ(DecodeFileText(EncodeFileText(c.text, codec), codec), c.text) << c.text;
  }
}

#ifdef _WIN32
TEST(AnsiCodecTest, SystemCodePageKeepsAsciiAndRefusesMixedScripts) {
  const AnsiCodec& codec = SystemAnsiCodec();
  // The addresses are compared: on Windows the default codec is the system one itself, not an
  // equal copy.
  EXPECT_EQ(&DefaultAnsiCodec(), &codec);
  EXPECT_EQ(codec.ToAnsi("Sauvegarde-Brimvault=C:\\x\\"), "Sauvegarde-Brimvault=C:\\x\\");
  EXPECT_EQ(codec.FromAnsi("HKEY_USERS"), "HKEY_USERS");
  // No single-byte code page holds Cyrillic, Greek and CJK at once: never "?".
  EXPECT_EQ(codec.ToAnsi("Ж\u03B1\u4E2D"), std::nullopt);
  EXPECT_EQ(EncodeFileText("Ж\u03B1\u4E2D", codec), "\xEF\xBB\xBF" "Ж\u03B1\u4E2D");
}
#endif

}  // namespace
}  // namespace bv
