#pragma once
// The updater's two inputs written by the main program: the handoff values and the release notes.
#include <optional>
#include <string>
#include <vector>

#include "update/update_files.h"
#include "updater/release_notes_view.h"

namespace bv::updater {

using TConf = bv::TConf;

// The handoff file beside the program (defaults when it or a key is missing), texts in UTF-8.
TConf ReadHandoff(const std::string& ownPath);

// The release notes file beside the program, or nothing when there is none.
std::optional<std::vector<NoteLine>> ReadNotes(const std::string& ownPath);

}  // namespace bv::updater
