#pragma once
// The release notes file: the notes from the update descriptor, written beside the
// updater (same path, ".diz") and shown by it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ansi_codec.h"

namespace bv {

struct NoteLine {
  bool IsHeading = false;  // the line's lower-case form begins with "version "
  std::string Text;
  friend bool operator==(const NoteLine&, const NoteLine&) = default;
};

// The updater's path with ".diz" in place of its extension.
std::string ReleaseNotesFilePath(std::string_view updater_path);

// Writes the notes unchanged followed by CR LF, replacing any earlier file.
bool WriteReleaseNotes(std::string_view updater_path, std::string_view notes,
                       const AnsiCodec& codec = DefaultAnsiCodec());

// The lines of the notes file (CR LF, LF or CR end a line; "\'" reads as "'"), or
// nullopt when there is no file to read.
std::optional<std::vector<NoteLine>> ReadReleaseNotes(std::string_view updater_path,
                                                      const AnsiCodec& codec = DefaultAnsiCodec());

// The same reading rules on text already decoded to UTF-8.
std::vector<NoteLine> SplitReleaseNotes(std::string_view text);

}  // namespace bv
