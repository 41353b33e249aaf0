/*
 * Compares two codes by gathering every byte's difference first, so no mismatch ends the loop
 * early.
 */
#include "crypto.h"

namespace bv::crypto {

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size) {
    unsigned char differ = 0;
    for (std::size_t i = 0; i < size; ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace bv::crypto
