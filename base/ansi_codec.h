#pragma once
// Conversion between the UTF-8 text the programs hold and the 8-bit ANSI code page
// that the INI and update files are written in. Injected, so the file formats stay
// portable and tests can fix the code page.
#include <optional>
#include <string>
#include <string_view>

namespace bv {

class AnsiCodec {
 public:
  virtual ~AnsiCodec() = default;
  // nullopt when a character has no exact form in the code page (no best-fit
  // replacement, no question marks) or when `utf8` is not valid UTF-8.
  virtual std::optional<std::string> ToAnsi(std::string_view utf8) const = 0;
  // nullopt when the bytes are not valid in the code page.
  virtual std::optional<std::string> FromAnsi(std::string_view ansi) const = 0;
};

// Windows-1252 (Western European). Every byte decodes: the five unassigned bytes
// 0x81 0x8D 0x8F 0x90 0x9D map to the control characters of the same number, as
// Windows does, so any byte string survives a round trip.
const AnsiCodec& Windows1252Codec();

#ifdef _WIN32
// The system's ANSI code page (CP_ACP).
const AnsiCodec& SystemAnsiCodec();
#endif

// The system's ANSI code page on Windows, Windows-1252 elsewhere.
const AnsiCodec& DefaultAnsiCodec();

}  // namespace bv
