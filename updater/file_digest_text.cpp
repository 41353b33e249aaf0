/*
 * Returns a file's digest as capital hex text, so that callers can compare it as a plain string.
 */
#include "updater/file_digest_text.h"

#include "updater/md5/md5_api.h"

namespace bv::updater {

std::string FileDigestText(const std::string& path) {
    std::string text = bv::DigestToHex(bv::FileDigest(path));
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return text;
}

}  // namespace bv::updater
