#pragma once
// Fetches a small text (the update descriptor, its signature) over HTTP(S) with WinInet.
#include <string>

namespace bv {

// The whole body at `url`, fetched from the server (no cache, no cookies, the system's proxy
// settings, agent "Check for update"). Empty when the address cannot be opened, and when the
// body grows beyond any sensible descriptor (4 MiB). The HTTP status is not examined.
std::string DownloadText(const std::string& url);

}  // namespace bv
