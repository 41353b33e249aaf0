// The system's ANSI code page through the Win32 conversion calls.
#include <windows.h>

#include "base/ansi_codec.h"
#include "base/utf8.h"

namespace bv {
namespace {

std::optional<std::wstring> Utf8ToWide(std::string_view utf8) {
  // The Win32 call reports zero length as an error, so empty text must be answered before it or it
  // would count as invalid UTF-8.
  if (utf8.empty()) return std::wstring();
  // The call without a buffer only measures. MB_ERR_INVALID_CHARS makes malformed input fail here
  // instead of being replaced.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

class SystemCodec final : public AnsiCodec {
 public:
  std::optional<std::string> ToAnsi(std::string_view utf8) const override {
    const auto wide = Utf8ToWide(utf8);
    if (!wide) return std::nullopt;
    if (wide->empty()) return std::string();
    // No best fit: a character the code page lacks must fail, not become "?" or a look-alike.
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), static_cast<int>(wide->size()),
                                      nullptr, 0, nullptr, &used_default);
    // The measuring call already reports a character that the code page lacks, so such text is
    // refused before the output is allocated.
    if (n <= 0 || used_default) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), static_cast<int>(wide->size()), out.data(), n,
                        nullptr, &used_default);
    if (used_default) return std::nullopt;
    return out;
  }

  std::optional<std::string> FromAnsi(std::string_view ansi) const override {
    // As in Utf8ToWide, empty input is a valid result and not the zero that signals failure.
    if (ansi.empty()) return std::string();
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
      char32_t cp = wide[i];
      // wchar_t holds UTF-16 here, so a high and a low half are joined before encoding; otherwise
      // each half would be encoded as a character of its own. D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600. The index test keeps a high half at the end from reading past the
      // text.
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
        ++i;
      }
      AppendUtf8(out, cp);
    }
    return out;
  }
};

}  // namespace

const AnsiCodec& SystemAnsiCodec() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const SystemCodec codec;
  return codec;
}

const AnsiCodec& DefaultAnsiCodec() { return SystemAnsiCodec(); }

}  // namespace bv
