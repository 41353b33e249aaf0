#pragma once
// MD5 as RFC 1321 defines it: context, update, final step.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bv {

using Md5Digest = std::array<std::uint8_t, 16>;

struct Md5Context {
  std::uint32_t state[4];
  std::uint64_t length;  // bytes fed so far; 64 bits, so inputs past 4 GiB count in full
  std::uint8_t pending[64];
};

void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const void* data, std::size_t size);
// The digest of everything fed since Md5Init; the context must be initialised again for reuse.
Md5Digest Md5Final(Md5Context& context);

// The digest of one piece of memory.
Md5Digest Md5Of(const void* data, std::size_t size);
inline Md5Digest Md5Of(std::string_view bytes) { return Md5Of(bytes.data(), bytes.size()); }

}  // namespace bv
