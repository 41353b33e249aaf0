/*
 * Hashes a file by feeding it in 1 MiB pieces through Md5Init, Md5Update and Md5Final, and writes
 * a digest as text.
 */
#include "updater/md5/md5_api.h"

#include <memory>

#include "base/file_io.h"

namespace bv {

Md5Digest FileDigest(const std::string& path) {
  if (!FileExists(path)) return Md5Digest{};
  Md5Context context;
  Md5Init(context);
  InputFile file = InputFile::Open(path);
  if (file.IsOpen()) {
    constexpr std::size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique<std::uint8_t[]>(kChunk);
    for (;;) {
      const auto got = file.Read(buffer.get(), kChunk);
      // An empty result is a read error and a count of 0 is the end of the file; only the latter
      // may lead to a digest.
      if (!got) return Md5Digest{};
      if (*got == 0) break;
      Md5Update(context, buffer.get(), *got);
    }
  }
  return Md5Final(context);
}

std::string DigestToHex(const Md5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (const std::uint8_t byte : digest) {
    // The byte 0xa7 gives index 10, "a", then index 7, "7".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace bv
