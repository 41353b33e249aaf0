// Known answers of the primitives (RFC 6070, FIPS-197, RFC 2202) and of zip's AES counter mode,
// on whichever platform the test is built for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "counter_mode.h"
#include "crypto.h"

namespace bv::crypto {
namespace {

// Copies by length, not up to a terminator, so the salt with a null byte inside arrives whole.
std::vector<unsigned char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Reads two digits per byte, so "0b" gives 11; an odd last digit would be ignored.
std::vector<unsigned char> FromHex(std::string_view hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::string Hex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        // The high four bits come first, which makes this the inverse of FromHex for lower-case
        // text.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string Hex(const std::vector<unsigned char>& data) { return Hex(data.data(), data.size()); }

// The expected text also decides how much key is asked for, two digits to a byte.
struct Pbkdf2Case {
    std::string password, salt;
    unsigned iterations;
    std::string expected;
};

TEST(CryptoTest, Pbkdf2HmacSha1GivesTheAnswersOfRfc6070) {
    // The fourth case asks for 25 bytes, more than the 20 of one SHA-1 result, so a second block
    // must be derived and cut short. The last has null bytes inside, hence the explicit lengths 9
    // and 5, and asks for only 16 bytes.
    const Pbkdf2Case cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out(c.expected.size() / 2);
        auto salt = Bytes(c.salt);
        ASSERT_TRUE(Pbkdf2HmacSha1(c.password, salt.data(), salt.size(), c.iterations, out.data(), out.size()));
        EXPECT_EQ(Hex(out), c.expected) << c.password << " / " << c.iterations;
    }
}

// Each key is the byte sequence 00 01 02 and so on, cut at 16, 24 or 32 bytes, and the same plain
// block is used throughout.
TEST(CryptoTest, AesGivesTheAnswersOfFips197ForEveryKeySize) {
    const auto plain = FromHex("00112233445566778899aabbccddeeff");
    const struct {
        std::size_t keySize;
        std::string expected;
    } cases[] = {
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},  // C.1
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},  // C.2
        {32, "8ea2b7ca516745bfeafc49904b496089"},  // C.3
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> key(c.keySize);
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i);
        AesBlocks aes(key.data(), key.size());
        ASSERT_TRUE(aes.ok());
        // Twice the block, in one call: each block on its own (no chaining).
        std::vector<unsigned char> data(plain);
        data.insert(data.end(), plain.begin(), plain.end());
        // Input and output are the same buffer on purpose: CounterMode encrypts its counters in
        // place and relies on this.
        ASSERT_TRUE(aes.encrypt(data.data(), data.data(), 2));
        EXPECT_EQ(Hex(data), c.expected + c.expected) << c.keySize;
    }
    // Twenty bytes is no AES key size, so the constructor must leave the object not ok.
    unsigned char key[20] = {};
    EXPECT_FALSE(AesBlocks(key, sizeof key).ok());
}

TEST(CryptoTest, HmacSha1GivesTheAnswersOfRfc2202FedWholeOrInPieces) {
    // The last key has 80 bytes, more than SHA-1's 64-byte block, so HMAC must hash it before use.
    const struct {
        std::vector<unsigned char> key, data;
        std::string expected;
    } cases[] = {
        {std::vector<unsigned char>(20, 0x0b), Bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Bytes("Jefe"), Bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<unsigned char>(20, 0xaa), std::vector<unsigned char>(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<unsigned char>(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::vector<unsigned char>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases) {
        unsigned char whole[HmacSha1::kSize], pieces[HmacSha1::kSize];
        HmacSha1 one(c.key.data(), c.key.size());
        ASSERT_TRUE(one.update(c.data.data(), c.data.size()));
        ASSERT_TRUE(one.finish(whole));
        EXPECT_EQ(Hex(whole, sizeof whole), c.expected);
        HmacSha1 many(c.key.data(), c.key.size());
        // Three-byte pieces do not line up with the hash's blocks, so the state must carry over
        // between calls. "Hi There" goes in as 3, 3 and 2 bytes, the minimum trimming the last
        // piece.
        for (std::size_t at = 0; at < c.data.size(); at += 3)
            ASSERT_TRUE(many.update(c.data.data() + at, std::min<std::size_t>(3, c.data.size() - at)));
        ASSERT_TRUE(many.finish(pieces));
        EXPECT_EQ(Hex(pieces, sizeof pieces), c.expected);
    }
}

// Builds the key stream independently with AesBlocks, then checks CounterMode against it for
// several ways of cutting up the data.
TEST(CryptoTest, CounterModeAddsAesOfALittleEndianCounterStartingAtOne) {
    std::vector<unsigned char> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i);
    // The key stream of the format: AES of 01 00 .. 00, 02 00 .. 00, ..., 00 01 00 .. 00 (block 256), ...
    const std::size_t blocks = 600;
    // 600 blocks take the counter past 255, so the carry into the second byte is tested. At b =
    // 255 the counter is 256, written 00 01; two bytes are enough for every value up to 600.
    std::vector<unsigned char> counters(blocks * 16, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        counters[b * 16] = static_cast<unsigned char>((b + 1) & 0xFF);
        counters[b * 16 + 1] = static_cast<unsigned char>((b + 1) >> 8);
    }
    AesBlocks aes(key.data(), key.size());
    std::vector<unsigned char> stream(counters.size());
    ASSERT_TRUE(aes.encrypt(counters.data(), stream.data(), blocks));
    // The first block of key stream, by FIPS-197's key: AES-256(01 00 .. 00).
    EXPECT_EQ(Hex(stream.data(), 16), [&] {
        // The first byte is 1 and the rest are zero, which is counter 1 in little-endian form.
        unsigned char one[16] = {1};
        AesBlocks check(key.data(), key.size());
        check.encrypt(one, one, 1);
        return Hex(one, 16);
    }());

    // 9593 bytes, seven short of 600 blocks, so the last block of key stream is used only in part.
    std::vector<unsigned char> data(blocks * 16 - 7);
    // The values change with position (3, 10, 17 and so on), so bytes out of place would show up
    // in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
    std::vector<unsigned char> expected(data);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] ^= stream[i];

    // In one call, and in pieces that do not fall on block boundaries: the same bytes.
    for (std::size_t piece : {data.size(), std::size_t{1}, std::size_t{15}, std::size_t{17}, std::size_t{4099}}) {
        std::vector<unsigned char> sealed(data);
        // Each piece size gets a new object, since the counter starts at 1 only on construction.
        // With pieces of 4099, the first call makes 257 blocks (4112 bytes) and leaves 13 bytes of
        // key stream, which the second call must spend before making more.
        CounterMode mode(key.data(), key.size());
        ASSERT_TRUE(mode.ok());
        for (std::size_t at = 0; at < sealed.size(); at += piece)
            ASSERT_TRUE(mode.apply(sealed.data() + at, std::min(piece, sealed.size() - at)));
        EXPECT_EQ(sealed, expected) << "pieces of " << piece;
        // Decrypting needs a fresh object too: the first has already moved past the key stream
        // that sealed the data. Adding the same stream again by XOR restores the original, here in
        // one call whatever the piece size was.
        CounterMode back(key.data(), key.size());
        ASSERT_TRUE(back.apply(sealed.data(), sealed.size()));
        EXPECT_EQ(sealed, data);
    }
}

TEST(CryptoTest, RandomBytesDiffer) {
    // Both buffers start as zeros, so a generator that reported success without writing would
    // leave them equal and fail the test. Two real 16-byte draws match by chance once in 2^128.
    unsigned char a[16] = {}, b[16] = {};
    ASSERT_TRUE(RandomBytes(a, sizeof a));
    ASSERT_TRUE(RandomBytes(b, sizeof b));
    EXPECT_NE(Hex(a, 16), Hex(b, 16));
}

TEST(CryptoTest, SameBytesComparesEveryByte) {
    // The arrays differ only in their last byte, so a comparison that stopped too soon would call
    // them equal; with size 3 that byte lies outside the range and they must match.
    const unsigned char a[] = {1, 2, 3, 4}, b[] = {1, 2, 3, 5};
    EXPECT_TRUE(SameBytes(a, a, 4));
    EXPECT_FALSE(SameBytes(a, b, 4));
    EXPECT_TRUE(SameBytes(a, b, 3));
}

}  // namespace
}  // namespace bv::crypto
