/*
 * Converts between UTF-8 and Windows-1252 one character at a time. Both directions share one
 * 32-entry table: FromAnsi indexes it by byte, ToAnsi searches it backwards through ByteOf, so the
 * two cannot disagree. One stateless static codec serves the callers.
 */
#include "base/ansi_codec.h"

#include "base/utf8.h"

namespace bv {
namespace {

// Code points of the bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<unsigned char> ByteOf(char32_t cp) {
  // U+0080 to U+009F must go through the table. U+0085, for example, has no byte, because byte
  // 0x85 stands for U+2026.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

class Cp1252 final : public AnsiCodec {
 public:
  std::optional<std::string> ToAnsi(std::string_view utf8) const override {
    std::string out;
    // Each character gives one byte, so the output is never longer than the UTF-8 input.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
      const auto cp = NextCodePoint(utf8, pos);
      if (!cp) return std::nullopt;
      const auto byte = ByteOf(*cp);
      if (!byte) return std::nullopt;
      out += static_cast<char>(*byte);
    }
    return out;
  }

  std::optional<std::string> FromAnsi(std::string_view ansi) const override {
    std::string out;
    // Only a first guess: a byte such as 0x80 (U+20AC) takes three bytes in UTF-8.
    out.reserve(ansi.size() + ansi.size() / 2);
    for (const char c : ansi) {
      const auto byte = static_cast<unsigned char>(c);
      AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return out;
  }
};

}  // namespace

const AnsiCodec& Windows1252Codec() {
  static const Cp1252 codec;
  return codec;
}

#ifndef _WIN32
const AnsiCodec& DefaultAnsiCodec() { return Windows1252Codec(); }
#endif

}  // namespace bv
