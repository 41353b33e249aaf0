/*
 * Checks the MD5 core on bytes in memory, with no files involved. Most tests go through the
 * one-call Md5Of; one feeds the same data through Md5Init, repeated Md5Update and Md5Final and
 * expects the same digest. The hex conversion is tested by itself on a digest built by hand.
 */
#include "updater/md5/md5_core.h"

#include <gtest/gtest.h>

#include <string>

#include "updater/md5/md5_api.h"

namespace bv {
namespace {

std::string Hex(std::string_view bytes) { return DigestToHex(Md5Of(bytes)); }

TEST(Md5CoreTest, Rfc1321TestSuite) {
  const struct {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(c.input), c.digest) << c.input;
  // 1,000,000 bytes are exactly 15625 blocks of 64, so the padding gets a block of its own.
  EXPECT_EQ(Hex(std::string(1'000'000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

// MD5 appends a 0x80 byte and an 8-byte length. 55 bytes just fit one block (55 + 1 + 8 = 64);
// with 56 the length moves to a second.
TEST(Md5CoreTest, PaddingAtEveryLengthAroundABlock) {
  // Lengths 55, 56, 63, 64, 65 put the length field in the same or in the next block.
  const struct {
    std::size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(Md5CoreTest, PiecesGiveTheSameDigestAsOneCall) {
  std::string data(3000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + (i >> 5));
  const Md5Digest whole = Md5Of(data);
  // Piece sizes below, at and above the 64-byte block make Md5Update carry partial blocks from
  // call to call.
  for (const std::size_t piece : {1u, 3u, 63u, 64u, 65u, 127u, 1000u}) {
    Md5Context context;
    Md5Init(context);
    for (std::size_t at = 0; at < data.size(); at += piece) {
      // The last piece is usually shorter: with 127 bytes a piece, 23 pieces cover 2921 of the
      // 3000 and 79 remain.
      Md5Update(context, data.data() + at, std::min(piece, data.size() - at));
    }
    EXPECT_EQ(Md5Final(context), whole) << piece;
  }
}

TEST(Md5CoreTest, HexFormIsLowerCaseHighHalfFirst) {
  Md5Digest digest{};
  // Each step adds 0x11 to 0x0a, so both hex digits change. The last value, 15 * 17 + 10 = 265,
  // wraps to 9 and also checks the leading zero.
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(i * 17 + 10);
  EXPECT_EQ(DigestToHex(digest), "0a1b2c3d4e5f708192a3b4c5d6e7f809");
  EXPECT_EQ(DigestToHex(Md5Digest{}), std::string(32, '0'));
}

}  // namespace
}  // namespace bv
