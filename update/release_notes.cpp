#include "update/release_notes.h"

#include "base/file_io.h"
#include "base/file_text.h"
#include "base/path_text.h"
#include "base/utf8.h"

namespace bv {

std::string ReleaseNotesFilePath(std::string_view updater_path) { return ChangeFileExt(updater_path, ".diz"); }

bool WriteReleaseNotes(std::string_view updater_path, std::string_view notes, const AnsiCodec& codec) {
  std::string text(notes);
  text += "\r\n";
  return !ReplaceFileContents(ReleaseNotesFilePath(updater_path), EncodeFileText(text, codec));
}

std::vector<NoteLine> SplitReleaseNotes(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\'') continue;  // "\'" shows as "'"
    text += raw[i];
  }
  std::vector<NoteLine> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    const bool heading = AsciiLower(line.substr(0, 8)) == "version ";
    lines.push_back({heading, std::move(line)});
    i = end;
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  }
  return lines;
}

std::optional<std::vector<NoteLine>> ReadReleaseNotes(std::string_view updater_path, const AnsiCodec& codec) {
  const auto bytes = ReadWholeFile(ReleaseNotesFilePath(updater_path));
  if (!bytes) return std::nullopt;
  return SplitReleaseNotes(DecodeFileText(*bytes, codec));
}

}  // namespace bv
