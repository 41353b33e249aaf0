#pragma once
// Reading back what the engine wrote, as another reader would: an archive's directory, and a
// raw deflate stream inflated by zlib.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "file_system.h"
#include "zip_directory.h"

namespace bv::zip::test {

inline Directory ReadBack(const std::string& archive) {
    Directory directory;
    std::string error;
    File file = OpenForReading(archive);
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(ReadDirectory(file, directory, error)) << error;
    return directory;
}

// Inflates one raw deflate stream of at most `size` bytes; `unused` gets the bytes after it.
inline std::string InflateWithZlib(const unsigned char* deflated, std::size_t deflatedSize, std::size_t size,
                                   std::size_t* unused = nullptr) {
    std::string out(size + 1, '\0');
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
    s.next_in = const_cast<unsigned char*>(deflated);
    s.avail_in = static_cast<uInt>(deflatedSize);
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    if (unused) *unused = s.avail_in;
    out.resize(out.size() - s.avail_out);
    inflateEnd(&s);
    return out;
}

}  // namespace bv::zip::test
