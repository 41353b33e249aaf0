#pragma once
// One deflate stream made of pieces compressed on their own. A whole-buffer compressor ends
// everything it writes with a final block; a piece that is not the last is turned into the
// start of a longer stream, and the pieces are then written one after the other.
#include <cstddef>

#include "byte_buffer.h"

namespace bv::zip {

// Turns one complete raw deflate stream into the start of a longer one: its final block
// becomes an ordinary block, and an empty stored block after it brings the end to a byte
// boundary, so another piece's data can follow directly. False (and `stream` unchanged)
// when the bytes are not exactly one valid deflate stream.
bool LeaveStreamOpen(ByteBuffer& stream);

// Appends `size` bytes as deflate stored blocks (the last one final when `last`).
void AppendStoredBlocks(const unsigned char* data, std::size_t size, bool last, ByteBuffer& out);

}  // namespace bv::zip
