// Linked into every zip test program: BV_ZIP_WHOLE_BUFFER_BOUND=<bytes> in the environment
// sets the engine's whole-buffer bound before the tests run, so the same tests work the
// piecewise path with small files (each test is registered a second time with it).
#include "whole_buffer.h"

#include <cstdlib>
#include <string>

namespace {

const bool boundSet = [] {
    const char* text = std::getenv("BV_ZIP_WHOLE_BUFFER_BOUND");
    if (text && *text) bv::zip::SetWholeBufferBound(std::stoull(text));
    return true;
}();

}  // namespace
