#include "update/handoff_file.h"

#include <gtest/gtest.h>

#include "base/tests/test_folder.h"
#include "update/release_notes.h"

namespace bv {
namespace {

using test::ReadBytes;
using test::WriteBytes;

HandoffValues SampleValues(const test::TestFolder& dir) {
  HandoffValues v;
  v.ActualVer = "1.0.1.21";
  v.Offer.NewVer = "1.0.1.22";
  v.Offer.FileToDown = "http://www.brimvault.org/files/Brimvault.exe";
  v.Offer.FileSize = "1234567";
  v.Offer.FileMD5 = "0123456789abcdef0123456789abcdef";
  v.Offer.Author = "René";
  v.Offer.Mail = "rene@brimvault.org";
  v.Offer.WebPage = "http://www.brimvault.org/";
  v.OldFilePath = "C:\\Program Files\\Brimvault\\Brimvault.exe";
  v.Skin = dir / "skin3.skn";
  return v;
}

TEST(HandoffFileTest, WritesTheMainSectionExactly) {
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  const HandoffValues v = SampleValues(dir);
  ASSERT_TRUE(WriteHandoffFile(updater, v, Windows1252Codec()));
  EXPECT_EQ(ReadBytes(dir / "Brimvault_updater.ini"),
            "[Main]\r\n"
            "ActualVer=1.0.1.21\r\n"
            "NewVer=1.0.1.22\r\n"
            "FileToDown=http://www.brimvault.org/files/Brimvault.exe\r\n"
            "FileSize=1234567\r\n"
            "FileMD5=0123456789abcdef0123456789abcdef\r\n"
            "Author=Ren\xE9\r\n"
            "Mail=rene@brimvault.org\r\n"
            "WebPage=http://www.brimvault.org/\r\n"
            "OldFilePath=C:\\Program Files\\Brimvault\\Brimvault.exe\r\n"
            "Language=\r\n"
            "Skin=" + dir / "skin3.skn" + "\r\n"
            "UpdateAtRun=1\r\n"
            "\r\n");
  EXPECT_EQ(test::ListFolder(dir.Path()), "Brimvault_updater.ini");
}

TEST(HandoffFileTest, WriteThenReadGivesTheValues) {
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  HandoffValues v = SampleValues(dir);
  v.OldFilePath = "C:\\Программы\\Brimvault.exe";  // outside the code page: the file goes UTF-8
  ASSERT_TRUE(WriteHandoffFile(updater, v, Windows1252Codec()));
  EXPECT_EQ(ReadBytes(dir / "Brimvault_updater.ini").substr(0, 3), "\xEF\xBB\xBF");
  const TConf c = ReadConf(updater, Windows1252Codec());
  EXPECT_EQ(c.ActualVer, "1.0.1.21");
  EXPECT_EQ(c.NewVer, "1.0.1.22");
  EXPECT_EQ(c.FileToDown, v.Offer.FileToDown);
  EXPECT_EQ(c.FileSize, 1234567);
  EXPECT_EQ(c.SizeKo, "1205");
  EXPECT_EQ(c.FileMD5, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(c.Author, "René");
  EXPECT_EQ(c.Mail, v.Offer.Mail);
  EXPECT_EQ(c.WebPage, v.Offer.WebPage);
  EXPECT_EQ(c.OldFilePath, "C:\\Программы\\Brimvault.exe");
  EXPECT_EQ(c.Language, "");
  EXPECT_EQ(c.Skin, v.Skin);
  EXPECT_TRUE(c.UpdateAtRun);
}

TEST(HandoffFileTest, LeftoverFileIsUpdatedKeyByKey) {
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  WriteBytes(dir / "Brimvault_updater.ini",
             "[Other]\r\nx=1\r\n\r\n[main]\r\nSkin=old\r\nextra=kept\r\nnewver=0.9\r\n\r\n");
  HandoffValues v = SampleValues(dir);
  v.Skin.clear();
  v.Offer.Author = "Jean";
  ASSERT_TRUE(WriteHandoffFile(updater, v, Windows1252Codec()));
  EXPECT_EQ(ReadBytes(dir / "Brimvault_updater.ini"),
            "[Other]\r\nx=1\r\n\r\n"
            "[main]\r\n"
            "Skin=\r\n"
            "extra=kept\r\n"
            "newver=1.0.1.22\r\n"
            "ActualVer=1.0.1.21\r\n"
            "FileToDown=http://www.brimvault.org/files/Brimvault.exe\r\n"
            "FileSize=1234567\r\n"
            "FileMD5=0123456789abcdef0123456789abcdef\r\n"
            "Author=Jean\r\n"
            "Mail=rene@brimvault.org\r\n"
            "WebPage=http://www.brimvault.org/\r\n"
            "OldFilePath=C:\\Program Files\\Brimvault\\Brimvault.exe\r\n"
            "Language=\r\n"
            "UpdateAtRun=1\r\n"
            "\r\n");
}

TEST(HandoffFileTest, SizeThatIsNoDecimalIntegerWritesNothing) {
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  for (const char* size : {"", "12k", "0x10", "1.5", "99999999999"}) {
    HandoffValues v = SampleValues(dir);
    v.Offer.FileSize = size;
    EXPECT_FALSE(WriteHandoffFile(updater, v, Windows1252Codec())) << size;
  }
  EXPECT_EQ(test::ListFolder(dir.Path()), "");
  EXPECT_FALSE(WriteHandoffFile(dir / "no/folder/u.exe", SampleValues(dir), Windows1252Codec()));
}

TEST(HandoffFileTest, MissingFileReadsAsDefaults) {
  test::TestFolder dir;
  const TConf c = ReadConf(dir / "Brimvault_updater.exe", Windows1252Codec());
  EXPECT_EQ(c.ActualVer, "");
  EXPECT_EQ(c.NewVer, "");
  EXPECT_EQ(c.FileToDown, "nothing");
  EXPECT_EQ(c.FileSize, 0);
  EXPECT_EQ(c.SizeKo, "0");
  EXPECT_EQ(c.FileMD5, "XXXXXXX");
  EXPECT_EQ(c.Author, "");
  EXPECT_EQ(c.Mail, "");
  EXPECT_EQ(c.WebPage, "");
  EXPECT_EQ(c.OldFilePath, "nothing");
  EXPECT_EQ(c.Language, "fra");
  EXPECT_EQ(c.Skin, "");
  EXPECT_FALSE(c.UpdateAtRun);
}

TEST(HandoffFileTest, ReadingRules) {
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  WriteBytes(dir / "Brimvault_updater.ini",
             "[MAIN]\r\n"
             "  newver  =  1.0.1.22.333.4444.5  \r\n"
             "actualver=1.0.1.21\r\n"
             "FILEMD5=d41d8cd98f00b204e9800998ecf8427e\r\n"
             "Author=" + std::string(60, 'a') + "\r\n"
             "Mail=" + std::string(120, 'm') + "\r\n"
             "Language=ENGlish\r\n"
             "FileSize=1023\r\n"
             "UpdateAtRun=-3\r\n");
  const TConf c = ReadConf(updater, Windows1252Codec());
  EXPECT_EQ(c.NewVer, "1.0.1.22.333.44");
  EXPECT_EQ(c.ActualVer, "1.0.1.21");
  EXPECT_EQ(c.FileMD5, "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(c.Author, std::string(50, 'a'));
  EXPECT_EQ(c.Mail, std::string(100, 'm'));
  EXPECT_EQ(c.Language, "eng");
  EXPECT_EQ(c.SizeKo, "0");
  EXPECT_TRUE(c.UpdateAtRun);
}

TEST(HandoffFileTest, NumbersAndFlags) {
  const struct {
    const char* size;
    std::int32_t file_size;
    const char* size_ko;
  } sizes[] = {
      {"1024", 1024, "1"}, {"1023", 1023, "0"}, {"-5000", 0, "0"}, {"abc", 0, "0"}, {"", 0, "0"},
      {"2147483647", 2147483647, "2097151"}, {"2147483648", 0, "0"},
  };
  test::TestFolder dir;
  const std::string updater = dir / "u.exe";
  for (const auto& s : sizes) {
    WriteBytes(dir / "u.ini", std::string("[Main]\r\nFileSize=") + s.size + "\r\n");
    const TConf c = ReadConf(updater, Windows1252Codec());
    EXPECT_EQ(c.FileSize, s.file_size) << s.size;
    EXPECT_EQ(c.SizeKo, s.size_ko) << s.size;
  }
  const struct {
    const char* text;
    bool value;
  } flags[] = {{"1", true}, {"0", false}, {"7", true}, {"TRUE", false}, {"", false}};
  for (const auto& f : flags) {
    WriteBytes(dir / "u.ini", std::string("[Main]\r\nUpdateAtRun=") + f.text + "\r\n");
    EXPECT_EQ(ReadConf(updater, Windows1252Codec()).UpdateAtRun, f.value) << f.text;
  }
}

TEST(HandoffFileTest, DescriptorBytesReachTheFilesUnchanged) {
  const std::string notes = "Version 1.0.1.22\r\n- Am\xE9lioration \x80 \x81\x8D #3";
  const std::string body = "v#1.0.1.22 f#http://x/B.exe s#10 m#ABC a#Ren\xE9 e#r@x w#http://x/ comment#" + notes + "\n";
  const auto d = ParseUpdateDescriptor(body, Windows1252Codec());
  ASSERT_TRUE(d);
  test::TestFolder dir;
  const std::string updater = dir / "Brimvault_updater.exe";
  HandoffValues v;
  v.ActualVer = "1.0.1.21";
  v.Offer = *d;
  v.OldFilePath = "C:\\Brimvault\\Brimvault.exe";
  ASSERT_TRUE(WriteHandoffFile(updater, v, Windows1252Codec()));
  ASSERT_TRUE(WriteReleaseNotes(updater, d->Notes, Windows1252Codec()));
  EXPECT_NE(test::ReadBytes(dir / "Brimvault_updater.ini").find("\r\nAuthor=Ren\xE9\r\n"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(dir / "Brimvault_updater.diz"), notes + "\r\n");
}

}  // namespace
}  // namespace bv
