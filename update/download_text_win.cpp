#include "update/download_text_win.h"

#include <windows.h>
#include <wininet.h>

#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {
constexpr DWORD kBlockSize = 32768;
constexpr size_t kMaxBody = 4 * 1024 * 1024;
}  // namespace

std::string DownloadText(const std::string& url) {
    UniqueHinternet session(InternetOpenW(L"Check for update", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return {};
    UniqueHinternet request(InternetOpenUrlW(session.get(), Widen(url).c_str(), nullptr, 0,
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT |
                                                 INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES,
                                             0));
    if (!request) return {};
    std::string body;
    char block[kBlockSize];
    DWORD read = 0;
    while (InternetReadFile(request.get(), block, kBlockSize, &read) && read > 0) {
        body.append(block, read);
        if (body.size() > kMaxBody) return {};
    }
    return body;
}

}  // namespace bv
