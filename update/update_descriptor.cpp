/*
 * Cuts a fetched descriptor body into items and picks the values out by position, and turns
 * version texts into numbers. Both go through CutItems, with a different separator. Too few items,
 * or a version part that is not a number, give nullopt, so callers get a whole result or none.
 */
#include "update/update_descriptor.h"

#include "base/file_text.h"
#include "base/ini_values.h"
#include "base/utf8.h"

namespace bv {
namespace {

constexpr std::size_t kUsableItemCount = 16;
constexpr std::string_view kNotesMarker = "comment#";

bool IsBlank(char c) { return c >= 1 && c <= 32; }

}  // namespace

// A separator with the blanks around it makes one cut, but two separators enclose an empty item:
// "a # b" gives a and b, "a##b" gives a, an empty item and b, and "1.2." gives 1, 2 and an empty
// item.
std::vector<std::string> CutItems(std::string_view text, char separator) {
  text = text.substr(0, text.find('\0'));
  const std::size_t n = text.size();
  std::vector<std::string> items;
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skip_blanks();
  while (i < n) {
    const std::size_t start = i;
    while (i < n && !IsBlank(text[i]) && text[i] != separator) ++i;
    items.emplace_back(text.substr(start, i - start));
    skip_blanks();
    if (i < n && text[i] == separator) {
      if (i == n - 1) items.emplace_back();  // a separator that ends the text closes an empty item
      ++i;
      skip_blanks();
    }
  }
  return items;
}

std::optional<UpdateDescriptor> ParseUpdateDescriptorText(std::string_view body) {
  // A NUL ends the text: the items and the notes both come from what stands before it.
  const std::string_view text = body.substr(0, body.find('\0'));
  std::vector<std::string> items = CutItems(text, '#');
  // Guards the fixed indices below, the highest of which is 13.
  if (items.size() < kUsableItemCount) return std::nullopt;
  UpdateDescriptor d;
  d.NewVer = std::move(items[1]);
  d.FileToDown = std::move(items[3]);
  d.FileSize = std::move(items[5]);
  d.FileMD5 = std::move(items[7]);
  d.Author = std::move(items[9]);
  d.Mail = std::move(items[11]);
  d.WebPage = std::move(items[13]);
  const std::size_t marker = text.find(kNotesMarker);
  if (marker != std::string_view::npos) {
    const std::size_t start = marker + kNotesMarker.size();
    const std::size_t end = text.size() - LastCodePointSize(text);  // the body's final character is left out
    // Notes stay empty when at most one character follows the marker: for "comment#x" start and
    // end are both 8.
    if (start < end) d.Notes = std::string(text.substr(start, end - start));
  }
  return d;
}

std::optional<UpdateDescriptor> ParseUpdateDescriptor(std::string_view body, const AnsiCodec& codec) {
  return ParseUpdateDescriptorText(DecodeFileText(body, codec));
}

std::optional<Version> ParseVersion(std::string_view text) {
  const std::vector<std::string> items = CutItems(text, '.');
  if (items.size() < 4) return std::nullopt;
  std::int16_t parts[4];
  for (int i = 0; i < 4; ++i) {
    const auto number = ParseDecimalInt32(items[i]);
    if (!number) return std::nullopt;
    // Keeps the low 16 bits: 65536 becomes 0 and 65535 becomes -1.
    parts[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number) & 0xFFFF));
  }
  return Version{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace bv
