/*
 * Serves reads from one buffered stretch of the file, refilled from the requested offset on a
 * miss, which favours reads that move forward.
 */
#include "read_window.h"

#include <algorithm>
#include <cstring>

namespace bv::zip {

ReadWindow::ReadWindow(File& file, std::uint64_t fileSize, std::size_t size)
    : file_(file), fileSize_(fileSize), buffer_(std::max<std::size_t>(size, 1)) {}

bool ReadWindow::readAt(std::uint64_t offset, void* out, std::size_t size) {
    // Subtracting, rather than adding offset and size, keeps huge values from wrapping round.
    if (offset > fileSize_ || size > fileSize_ - offset) return false;
    if (size == 0) return true;
    if (offset >= start_ && offset - start_ <= filled_ && size <= filled_ - (offset - start_)) {
        std::memcpy(out, buffer_.data() + (offset - start_), size);
        return true;
    }
    if (size >= buffer_.size() / 2) return file_.readAt(offset, out, size);
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), fileSize_ - offset));
    // A failed read may leave the buffer partly overwritten, so the window counts as empty until
    // it succeeds.
    filled_ = 0;
    if (!file_.readAt(offset, buffer_.data(), want)) return false;
    start_ = offset;
    filled_ = want;
    std::memcpy(out, buffer_.data(), size);
    return true;
}

}  // namespace bv::zip
