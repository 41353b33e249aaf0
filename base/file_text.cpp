#include "base/file_text.h"

#include "base/utf8.h"

namespace bv {

std::string EncodeFileText(std::string_view text, const AnsiCodec& codec) {
  if (auto ansi = codec.ToAnsi(text)) return std::move(*ansi);
  std::string out(kUtf8Bom);
  out += text;
  return out;
}

std::string DecodeFileText(std::string_view bytes, const AnsiCodec& codec) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return std::string(bytes.substr(kUtf8Bom.size()));
  if (bytes.substr(0, 2) == std::string_view("\xFF\xFE", 2)) return Utf16LeToUtf8(bytes.substr(2));
  if (auto text = codec.FromAnsi(bytes)) return std::move(*text);
  // A byte sequence the code page rejects: Windows-1252 reads every byte.
  return *Windows1252Codec().FromAnsi(bytes);
}

}  // namespace bv
