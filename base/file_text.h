#pragma once
// Encoding of the programs' text files (INI files, release notes): the ANSI code page
// when it can hold every character, otherwise UTF-8 with a byte-order mark, so a
// value such as a Cyrillic folder name never turns into question marks.
#include <string>
#include <string_view>

#include "base/ansi_codec.h"

namespace bv {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// File bytes for UTF-8 `text`: ANSI when possible, else the UTF-8 BOM and the text.
// ANSI bytes that would begin with a byte-order mark take the BOM form too, so every
// text reads back exactly.
std::string EncodeFileText(std::string_view text, const AnsiCodec& codec);

// UTF-8 text of file bytes: a UTF-8 BOM means UTF-8, a UTF-16LE BOM means UTF-16LE
// (as Notepad saves "Unicode"), anything else is ANSI.
std::string DecodeFileText(std::string_view bytes, const AnsiCodec& codec);

}  // namespace bv
