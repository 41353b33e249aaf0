/*
 * Computes MD5 over input that may arrive in pieces of any size. Md5Init sets the start values,
 * Md5Update hashes each full 64-byte block and keeps the remainder in pending, and Md5Final adds
 * the padding and writes out the state. ProcessBlocks does the mixing for both. The total length
 * in the context also tells how many pending bytes are valid, so there is no second counter to
 * keep in step.
 */
#include "updater/md5/md5_core.h"

#include <cstring>

namespace bv {
namespace {

// The count must lie between 1 and 31, as a shift by 32 is undefined; the rounds use 4 to 23.
inline std::uint32_t Rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// MD5 reads its words low byte first. The copy through memcpy allows any alignment, which is
// needed because Md5Update passes the caller's memory straight on.
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

// Shifting gives the same bytes on any processor: 0x67452301 is stored as 01 23 45 67.
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The round functions in the forms that need the fewest operations; G is split into
// two additions (its two terms never share a bit), which shortens the dependency chain.
#define BV_MD5_F(a, b, c, d, x, t, s) \
  a += (d ^ (b & (c ^ d))) + (x) + (t); \
  a = Rotl(a, s) + b;
#define BV_MD5_G(a, b, c, d, x, t, s) \
  a += (x) + (t) + (~d & c);          \
  a += (d & b);                       \
  a = Rotl(a, s) + b;
// These macros expand to two bare statements and bring their own semicolons, so they fit only in a
// plain sequence, not as the body of an unbraced if.
#define BV_MD5_H(a, b, c, d, x, t, s) \
  a += (b ^ c ^ d) + (x) + (t);       \
  a = Rotl(a, s) + b;
#define BV_MD5_I(a, b, c, d, x, t, s) \
  a += (c ^ (b | ~d)) + (x) + (t);    \
  a = Rotl(a, s) + b;

// Runs the compression function over `blocks` consecutive 64-byte blocks.
void ProcessBlocks(std::uint32_t state[4], const std::uint8_t* data, std::size_t blocks) {
  // The state is worked on in local variables and written back once after the last block; with no
  // blocks it stays unchanged.
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blocks > 0; --blocks, data += 64) {
    const std::uint32_t x0 = LoadLe32(data), x1 = LoadLe32(data + 4), x2 = LoadLe32(data + 8),
                        x3 = LoadLe32(data + 12), x4 = LoadLe32(data + 16), x5 = LoadLe32(data + 20),
                        x6 = LoadLe32(data + 24), x7 = LoadLe32(data + 28), x8 = LoadLe32(data + 32),
                        x9 = LoadLe32(data + 36), x10 = LoadLe32(data + 40), x11 = LoadLe32(data + 44),
                        x12 = LoadLe32(data + 48), x13 = LoadLe32(data + 52), x14 = LoadLe32(data + 56),
                        x15 = LoadLe32(data + 60);
    // The values from before the block are added to the result after the 64 steps, modulo 2^32,
    // and so carry one block into the next.
    const std::uint32_t aa = a, bb = b, cc = c, dd = d;

    // Each round has sixteen steps and uses each of the sixteen words once. Instead of moving
    // values between variables, successive calls shift the argument names, so a, d, c and b are
    // updated in turn. F takes the bit of c where b has a 1 and the bit of d where it has a 0.
    BV_MD5_F(a, b, c, d, x0, 0xd76aa478, 7)
    BV_MD5_F(d, a, b, c, x1, 0xe8c7b756, 12)
    BV_MD5_F(c, d, a, b, x2, 0x242070db, 17)
    BV_MD5_F(b, c, d, a, x3, 0xc1bdceee, 22)
    BV_MD5_F(a, b, c, d, x4, 0xf57c0faf, 7)
    BV_MD5_F(d, a, b, c, x5, 0x4787c62a, 12)
    BV_MD5_F(c, d, a, b, x6, 0xa8304613, 17)
    BV_MD5_F(b, c, d, a, x7, 0xfd469501, 22)
    BV_MD5_F(a, b, c, d, x8, 0x698098d8, 7)
    BV_MD5_F(d, a, b, c, x9, 0x8b44f7af, 12)
    BV_MD5_F(c, d, a, b, x10, 0xffff5bb1, 17)
    BV_MD5_F(b, c, d, a, x11, 0x895cd7be, 22)
    BV_MD5_F(a, b, c, d, x12, 0x6b901122, 7)
    BV_MD5_F(d, a, b, c, x13, 0xfd987193, 12)
    BV_MD5_F(c, d, a, b, x14, 0xa679438e, 17)
    BV_MD5_F(b, c, d, a, x15, 0x49b40821, 22)

    BV_MD5_G(a, b, c, d, x1, 0xf61e2562, 5)
    BV_MD5_G(d, a, b, c, x6, 0xc040b340, 9)
    BV_MD5_G(c, d, a, b, x11, 0x265e5a51, 14)
    BV_MD5_G(b, c, d, a, x0, 0xe9b6c7aa, 20)
    BV_MD5_G(a, b, c, d, x5, 0xd62f105d, 5)
    BV_MD5_G(d, a, b, c, x10, 0x02441453, 9)
    BV_MD5_G(c, d, a, b, x15, 0xd8a1e681, 14)
    BV_MD5_G(b, c, d, a, x4, 0xe7d3fbc8, 20)
    BV_MD5_G(a, b, c, d, x9, 0x21e1cde6, 5)
    BV_MD5_G(d, a, b, c, x14, 0xc33707d6, 9)
    BV_MD5_G(c, d, a, b, x3, 0xf4d50d87, 14)
    BV_MD5_G(b, c, d, a, x8, 0x455a14ed, 20)
    BV_MD5_G(a, b, c, d, x13, 0xa9e3e905, 5)
    BV_MD5_G(d, a, b, c, x2, 0xfcefa3f8, 9)
    BV_MD5_G(c, d, a, b, x7, 0x676f02d9, 14)
    BV_MD5_G(b, c, d, a, x12, 0x8d2a4c8a, 20)

    BV_MD5_H(a, b, c, d, x5, 0xfffa3942, 4)
    BV_MD5_H(d, a, b, c, x8, 0x8771f681, 11)
    BV_MD5_H(c, d, a, b, x11, 0x6d9d6122, 16)
    BV_MD5_H(b, c, d, a, x14, 0xfde5380c, 23)
    BV_MD5_H(a, b, c, d, x1, 0xa4beea44, 4)
    BV_MD5_H(d, a, b, c, x4, 0x4bdecfa9, 11)
    BV_MD5_H(c, d, a, b, x7, 0xf6bb4b60, 16)
    BV_MD5_H(b, c, d, a, x10, 0xbebfbc70, 23)
    BV_MD5_H(a, b, c, d, x13, 0x289b7ec6, 4)
    BV_MD5_H(d, a, b, c, x0, 0xeaa127fa, 11)
    BV_MD5_H(c, d, a, b, x3, 0xd4ef3085, 16)
    BV_MD5_H(b, c, d, a, x6, 0x04881d05, 23)
    BV_MD5_H(a, b, c, d, x9, 0xd9d4d039, 4)
    BV_MD5_H(d, a, b, c, x12, 0xe6db99e5, 11)
    BV_MD5_H(c, d, a, b, x15, 0x1fa27cf8, 16)
    BV_MD5_H(b, c, d, a, x2, 0xc4ac5665, 23)

    BV_MD5_I(a, b, c, d, x0, 0xf4292244, 6)
    BV_MD5_I(d, a, b, c, x7, 0x432aff97, 10)
    BV_MD5_I(c, d, a, b, x14, 0xab9423a7, 15)
    BV_MD5_I(b, c, d, a, x5, 0xfc93a039, 21)
    BV_MD5_I(a, b, c, d, x12, 0x655b59c3, 6)
    BV_MD5_I(d, a, b, c, x3, 0x8f0ccc92, 10)
    BV_MD5_I(c, d, a, b, x10, 0xffeff47d, 15)
    BV_MD5_I(b, c, d, a, x1, 0x85845dd1, 21)
    BV_MD5_I(a, b, c, d, x8, 0x6fa87e4f, 6)
    BV_MD5_I(d, a, b, c, x15, 0xfe2ce6e0, 10)
    BV_MD5_I(c, d, a, b, x6, 0xa3014314, 15)
    BV_MD5_I(b, c, d, a, x13, 0x4e0811a1, 21)
    BV_MD5_I(a, b, c, d, x4, 0xf7537e82, 6)
    BV_MD5_I(d, a, b, c, x11, 0xbd3af235, 10)
    BV_MD5_I(c, d, a, b, x2, 0x2ad7d2bb, 15)
    BV_MD5_I(b, c, d, a, x9, 0xeb86d391, 21)

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef BV_MD5_F
#undef BV_MD5_G
#undef BV_MD5_H
#undef BV_MD5_I

}  // namespace

// Must run before the first update, since the context has no default values. The pending bytes
// need no clearing: a length of 0 marks them all as unused.
void Md5Init(Md5Context& context) {
  context.state[0] = 0x67452301;
  context.state[1] = 0xefcdab89;
  context.state[2] = 0x98badcfe;
  context.state[3] = 0x10325476;
  context.length = 0;
}

void Md5Update(Md5Context& context, const void* data, std::size_t size) {
  auto in = static_cast<const std::uint8_t*>(data);
  // The fill level has to be taken before the length grows. With 60 bytes pending and 10 new ones,
  // 4 complete the block and the other 6 start the next.
  const std::size_t used = static_cast<std::size_t>(context.length % 64);
  context.length += size;
  if (used > 0) {
    const std::size_t take = size < 64 - used ? size : 64 - used;
    std::memcpy(context.pending + used, in, take);
    in += take;
    size -= take;
    // The block is still short, so its bytes wait in pending for the next call.
    if (used + take < 64) return;
    ProcessBlocks(context.state, context.pending, 1);
  }
  if (size >= 64) {
    // Whole blocks are hashed where they lie, without a copy through pending.
    ProcessBlocks(context.state, in, size / 64);
    in += size - size % 64;
    size %= 64;
  }
  // Here pending holds nothing unhashed, so the remainder of at most 63 bytes goes to its start.
  if (size > 0) std::memcpy(context.pending, in, size);
}

Md5Digest Md5Final(Md5Context& context) {
  // The length is saved first because feeding the tail through Md5Update changes it.
  const std::uint64_t bits = context.length * 8;
  // The longest tail occurs with 56 bytes pending: 64 bytes of padding and 8 of length make 72.
  std::uint8_t tail[72] = {0x80};
  const std::size_t used = static_cast<std::size_t>(context.length % 64);
  // Padding ends 8 bytes before a block boundary. With 3 bytes pending it is 53 long and one block
  // results; with 60 the length no longer fits, so it is 60 long and fills a second block.
  const std::size_t pad = (used < 56 ? 56 : 120) - used;
  for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  // The total is now a multiple of 64, so the last block has been hashed and the state is final.
  Md5Update(context, tail, pad + 8);
  Md5Digest digest;
  for (int i = 0; i < 4; ++i) StoreLe32(digest.data() + 4 * i, context.state[i]);
  return digest;
}

Md5Digest Md5Of(const void* data, std::size_t size) {
  Md5Context context;
  Md5Init(context);
  Md5Update(context, data, size);
  return Md5Final(context);
}

}  // namespace bv
