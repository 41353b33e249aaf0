#pragma once
// The update descriptor published on the project's web server, and version texts.
//
// The descriptor body is cut into items: blanks (codes 1 to 32) and "#" separate
// them, a NUL ends the text, there is no quoting. Items 1, 3, 5, 7, 9, 11 and 13 are
// the values; the even items are labels nobody reads. The release notes are the raw
// text after the first "comment#", without the final character of the text (what stands
// before a NUL, as for the items).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ansi_codec.h"

namespace bv {

struct UpdateDescriptor {
  std::string NewVer;
  std::string FileToDown;
  std::string FileSize;  // still text; WriteHandoffFile converts it
  std::string FileMD5;
  std::string Author;
  std::string Mail;
  std::string WebPage;
  std::string Notes;
};

// The item rule, with `separator` "#" for the descriptor and "." for version texts.
std::vector<std::string> CutItems(std::string_view text, char separator);

// `body` as fetched: ANSI bytes, or UTF-8 after a byte-order mark. nullopt when it
// yields fewer than 16 items (an empty body, an error page, a truncated file).
std::optional<UpdateDescriptor> ParseUpdateDescriptor(std::string_view body,
                                                      const AnsiCodec& codec = DefaultAnsiCodec());
// The same rules on a body already decoded to UTF-8.
std::optional<UpdateDescriptor> ParseUpdateDescriptorText(std::string_view text);

// A four-part version; each part is the low 16 bits of its number, read as signed.
struct Version {
  std::int16_t major = 0;
  std::int16_t minor = 0;
  std::int16_t release = 0;
  std::int16_t build = 0;
  // Compares part by part: major first, build last.
  friend auto operator<=>(const Version&, const Version&) = default;
};

// nullopt when the text has fewer than four parts or one of the first four is not a
// decimal integer (parts after the fourth are ignored).
std::optional<Version> ParseVersion(std::string_view text);

}  // namespace bv
