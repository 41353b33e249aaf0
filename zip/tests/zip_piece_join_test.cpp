// Pieces deflated each on their own and joined read back as one stream, by zlib and by the
// whole-buffer inflater, whatever the data at the end of each piece.
#include "piece_join.h"
#include "read_back.h"
#include "test_tree.h"
#include "whole_buffer.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace bv::zip {
namespace {

using namespace test;

// Joins the pieces as the archive writer does: a piece that does not shrink becomes stored blocks.
ByteBuffer DeflateInPieces(const std::string& data, std::size_t pieceSize, int level, int& deflatedPieces) {
    WholeDeflater deflater(level);
    ByteBuffer joined, piece;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t at = 0; at < data.size(); at += pieceSize) {
        std::size_t n = std::min(pieceSize, data.size() - at);
        bool last = at + n == data.size();
        if (deflater.compressPiece(bytes + at, n, last, piece)) {
            ++deflatedPieces;
        } else {
            piece.clear();
            AppendStoredBlocks(bytes + at, n, last, piece);
        }
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    return joined;
}

// Text, noise, and text that ends in noise (a last block stored inside a deflated piece).
std::string Mixed(std::size_t size, unsigned seed) {
    std::string s;
    while (s.size() < size) {
        s += TextBytes(3000, seed++);
        s += RandomBytes(700, seed++);
    }
    s.resize(size);
    return s;
}

TEST(PieceJoin, JoinedPiecesInflateToTheInputWithEitherReader) {
    struct Case {
        const char* what;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"text", TextBytes(600 * 1024 + 17, 1)},
        {"noise", RandomBytes(200 * 1024 + 5, 2)},
        {"mixed", Mixed(700 * 1024 + 3, 3)},
        {"one repeated byte", std::string(300 * 1024 + 1, 'a')},
    };
    // Many piece sizes, so that the pieces' ends fall on every bit of a byte; the largest
    // piece holds several deflate blocks.
    std::vector<std::size_t> pieceSizes = {4096, 65536, 512 * 1024};
    for (std::size_t size = 5000; size < 5200; size += 7) pieceSizes.push_back(size);
    WholeInflater inflater;
    for (const Case& c : cases) {
        for (int level : {1, 6, 9}) {
            for (std::size_t pieceSize : pieceSizes) {
                int deflated = 0;
                ByteBuffer joined = DeflateInPieces(c.data, pieceSize, level, deflated);
                std::size_t unused = 0;
                ASSERT_EQ(InflateWithZlib(joined.data(), joined.size(), c.data.size(), &unused), c.data)
                    << c.what << " level " << level << " pieces " << pieceSize;
                ASSERT_EQ(unused, 0u) << "bytes after the stream";
                std::string out(c.data.size(), '\0');
                ASSERT_TRUE(inflater.inflateExact(joined.data(), joined.size(), reinterpret_cast<unsigned char*>(out.data()), out.size()))
                    << c.what << " level " << level << " pieces " << pieceSize;
                ASSERT_EQ(out, c.data);
                if (std::string(c.what) != "noise" && c.data.size() > pieceSize) {
                    EXPECT_GT(deflated, 1) << c.what;
                }
            }
        }
    }
}

TEST(PieceJoin, RefusesWhatIsNotExactlyOneStreamAndLeavesItAsItWas) {
    std::string text = TextBytes(50000, 9);
    WholeDeflater deflater(6);
    ByteBuffer stream;
    ASSERT_TRUE(deflater.compress(reinterpret_cast<const unsigned char*>(text.data()), text.size(), stream));

    ByteBuffer truncated(stream.begin(), stream.end() - 3);
    ByteBuffer trailing = stream;
    trailing.push_back(0);
    ByteBuffer reserved = stream;
    reserved[0] |= 0x06;  // the first block's type becomes the reserved one
    for (const ByteBuffer& bad : {truncated, trailing, reserved, ByteBuffer{}}) {
        ByteBuffer copy = bad;
        EXPECT_FALSE(LeaveStreamOpen(copy));
        EXPECT_EQ(copy, bad);
    }

    // Left open, the stream no longer ends: zlib asks for more.
    ASSERT_TRUE(LeaveStreamOpen(stream));
    std::string out(text.size() + 1, '\0');
    z_stream s{};
    ASSERT_EQ(inflateInit2(&s, -15), Z_OK);
    s.next_in = stream.data();
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&s, Z_SYNC_FLUSH), Z_OK);
    EXPECT_EQ(s.avail_in, 0u);
    EXPECT_EQ(out.substr(0, text.size()), text);
    EXPECT_EQ(s.avail_out, 1u);
    inflateEnd(&s);
}

TEST(PieceJoin, PiecesFollowTheBound) {
    std::uint64_t saved = WholeBufferBound();
    SetWholeBufferBound(8u << 20);
    EXPECT_EQ(PieceSize(), 2u << 20);
    SetWholeBufferBound(1024);
    EXPECT_EQ(PieceSize(), 4096u);
    SetWholeBufferBound(0);
    EXPECT_EQ(PieceSize(), 4096u);
    SetWholeBufferBound(saved);
}

}  // namespace
}  // namespace bv::zip
