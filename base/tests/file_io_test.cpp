/*
 * Checks whole-file replacement, failure reports and chunked reading on real files in a temporary
 * folder. ReplaceFileContents returns an error that is true on failure, so ASSERT_FALSE around it
 * means the write worked; the readers return an empty optional instead.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>

#include "base/tests/test_folder.h"

namespace bv {
namespace {

TEST(FileIoTest, ReplacesContentsInOneStep) {
  test::TestFolder dir;
  const std::string path = dir / "f.bin";
  // The length 7 is given because the zero byte would otherwise end the string after "first".
  ASSERT_FALSE(ReplaceFileContents(path, std::string("first\0x", 7)));
  EXPECT_EQ(test::ReadBytes(path), std::string("first\0x", 7));
  ASSERT_FALSE(ReplaceFileContents(path, "second"));
  EXPECT_EQ(test::ReadBytes(path), "second");
  // The listing shows that replacing leaves no helper file beside the target.
  EXPECT_EQ(test::ListFolder(dir.Path()), "f.bin");
  EXPECT_EQ(ReadWholeFile(path), "second");
  EXPECT_TRUE(FileExists(path));
}

TEST(FileIoTest, FailuresAreReported) {
  test::TestFolder dir;
  std::error_code error;
  EXPECT_EQ(ReadWholeFile(dir / "none", &error), std::nullopt);
  EXPECT_TRUE(error);
  EXPECT_FALSE(FileExists(dir / "none"));
  EXPECT_FALSE(FileExists(dir.Path()));  // a folder is no file
  EXPECT_FALSE(InputFile::Open(dir.Path()).IsOpen());
  EXPECT_TRUE(ReplaceFileContents(dir / "no/such/folder.ini", "x"));
  EXPECT_EQ(test::ListFolder(dir.Path()), "");
}

TEST(FileIoTest, ReadsInChunksWithUtf8Path) {
  test::TestFolder dir;
  const std::string path = dir / "Données Ж.bin";
  std::string bytes(200'000, '\0');
  // Since 7 is odd, the low byte runs through all 256 values, zero included.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test::WriteBytes(path, bytes);
  InputFile file = InputFile::Open(path);
  ASSERT_TRUE(file.IsOpen());
  InputFile moved = std::move(file);
  EXPECT_FALSE(file.IsOpen());
  std::string back;
  char buffer[4096];
  // A read error ends the loop through the empty optional and a count of 0 marks the end; after an
  // error the comparison below fails on the short text.
  while (auto got = moved.Read(buffer, sizeof buffer)) {
    if (*got == 0) break;
    back.append(buffer, *got);
  }
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(ReadWholeFile(path), bytes);
}

}  // namespace
}  // namespace bv
