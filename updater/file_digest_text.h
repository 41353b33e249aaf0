#pragma once
// The MD5 digest of a file as the updater compares it with the handoff value: 32 hexadecimal
// digits in capitals.
#include <string>

namespace bv::updater {

std::string FileDigestText(const std::string& path);

}  // namespace bv::updater
