/*
 * Checks the file digest against known MD5 values for files read from disk. Each test writes its
 * input into its own test folder, calls FileDigest on the path and compares the result, mostly as
 * lower-case hex text. Failure is not reported separately: it shows as the all-zero digest, which
 * the tests compare with a default Md5Digest.
 */
#include "updater/md5/md5_api.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tests/test_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bv {
namespace {

// A file of `size` bytes, all zero (sparse where the file system allows) but for
// `tail` at its end.
void MakeLargeFile(const std::string& path, std::uint64_t size, std::string_view tail) {
#ifdef _WIN32
  const std::wstring wide(path.begin(), path.end());  // test folders have ASCII paths
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at;
  // Writing past the end makes the file system fill the gap with zeros, so only the tail is
  // written. For 4294967396 bytes and a 5-byte tail the write starts at 4294967391.
  at.QuadPart = static_cast<LONGLONG>(size - tail.size());
  ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr));
  CloseHandle(file);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
            static_cast<ssize_t>(tail.size()));
  ::close(fd);
#endif
}

TEST(FileDigestTest, DigestOfAFileReadInChunks) {
  test::TestFolder dir;
  std::string data((1 << 20) + 123, '\0');
  // Mixing in i >> 8 keeps the pattern from repeating every 256 bytes: index 0 gives 7, index 256
  // gives 6.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(((i * 31 + 7) ^ (i >> 8)) & 0xFF);
  test::WriteBytes(dir / "Brimvault.exe", data);
  EXPECT_EQ(DigestToHex(FileDigest(dir / "Brimvault.exe")), "3d3c5d108c8007ffa1d750d2a18ae145");

  test::WriteBytes(dir / "Téléchargé Ж.exe", "abc");
  EXPECT_EQ(DigestToHex(FileDigest(dir / "Téléchargé Ж.exe")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(FileDigestTest, MissingEmptyAndUnreadable) {
  test::TestFolder dir;
  EXPECT_EQ(FileDigest(dir / "missing.exe"), Md5Digest{});
  test::WriteBytes(dir / "empty.exe", "");
  EXPECT_EQ(DigestToHex(FileDigest(dir / "empty.exe")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FileDigest(dir.Path()), Md5Digest{});  // a folder is no file
}

TEST(FileDigestTest, CoversEveryBytePastFourGiB) {
  test::TestFolder dir;
  const std::string path = dir / "big.bin";
  // The size needs more than 32 bits. A length cut to 32 bits would be 100, and the digest would
  // miss the tail.
  MakeLargeFile(path, (std::uint64_t{1} << 32) + 100, "tail!");
  EXPECT_EQ(DigestToHex(FileDigest(path)), "02665c9388c43081e84edeae21121c84");
}

}  // namespace
}  // namespace bv
