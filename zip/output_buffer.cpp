/*
 * Collects bytes in memory and writes them out in order. start_ moves on only after a successful
 * write, so position() holds even when one fails.
 */
#include "output_buffer.h"

#include <cstring>

namespace bv::zip {

bool OutputBuffer::flush() {
    if (buffer_.empty()) return true;
    if (!file_.writeAt(start_, buffer_.data(), buffer_.size())) return false;
    start_ += buffer_.size();
    buffer_.clear();
    return true;
}

bool OutputBuffer::write(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (buffer_.size() + size > kCapacity) {
        if (!flush()) return false;
        // The flush left the buffer empty, so this piece belongs exactly at start_.
        if (size >= kCapacity) {  // large pieces go straight to the file
            if (!file_.writeAt(start_, p, size)) return false;
            start_ += size;
            return true;
        }
    }
    buffer_.insert(buffer_.end(), p, p + size);
    return true;
}

bool OutputBuffer::patch(std::uint64_t offset, const std::string& bytes) {
    if (offset >= start_) {
        std::memcpy(buffer_.data() + (offset - start_), bytes.data(), bytes.size());
        return true;
    }
    // A patch that straddles start_ needs the buffered part in the file first; one write then
    // covers it.
    if (offset + bytes.size() > start_ && !flush()) return false;
    return file_.writeAt(offset, bytes.data(), bytes.size());
}

bool OutputBuffer::rewind(std::uint64_t offset) {
    if (offset >= start_) {
        buffer_.resize(offset - start_);
    } else {
        buffer_.clear();
        // The file keeps its old bytes past this point until they are overwritten or finish()
        // truncates them.
        start_ = offset;
    }
    return true;
}

bool OutputBuffer::finish() {
    return flush() && file_.truncate(start_);
}

}  // namespace bv::zip
