#include "base/file_text.h"

#include "base/utf8.h"

namespace bv {
namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

bool StartsWithBom(std::string_view bytes) {
  return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom || bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom;
}

}  // namespace

std::string EncodeFileText(std::string_view text, const AnsiCodec& codec) {
  // ANSI text whose first bytes read as a byte-order mark ("ï»¿" or "ÿþ" in Windows-1252)
  // would lose them on reading; the BOM form keeps them.
  if (auto ansi = codec.ToAnsi(text); ansi && !StartsWithBom(*ansi)) return std::move(*ansi);
  std::string out(kUtf8Bom);
  out += text;
  return out;
}

std::string DecodeFileText(std::string_view bytes, const AnsiCodec& codec) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return std::string(bytes.substr(kUtf8Bom.size()));
  if (bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) return Utf16LeToUtf8(bytes.substr(2));
  if (auto text = codec.FromAnsi(bytes)) return std::move(*text);
  // A byte sequence the code page rejects: Windows-1252 reads every byte.
  return *Windows1252Codec().FromAnsi(bytes);
}

}  // namespace bv
