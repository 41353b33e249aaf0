#pragma once
// The MD5 digest of a file and its text form.
#include <string>

#include "updater/md5/md5_core.h"

namespace bv {

// The digest of every byte of the file at `path` (UTF-8), read in chunks, so files of
// any size, also past 4 GiB, are covered in full. A missing file gives 16 zero bytes;
// a file that cannot be opened gives the digest of empty input, as an empty file does;
// a read error part way gives 16 zero bytes. None of these matches a real download.
Md5Digest FileDigest(const std::string& path);

// 32 lower-case hexadecimal digits, two per byte in byte order, high half first.
std::string DigestToHex(const Md5Digest& digest);

}  // namespace bv
