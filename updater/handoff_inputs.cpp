/*
 * Passes the handoff values through unchanged and copies each note line into the view's type; a
 * missing result stays distinct from an empty list.
 */
#include "updater/handoff_inputs.h"

namespace bv::updater {

TConf ReadHandoff(const std::string& ownPath) { return bv::ReadConf(ownPath); }

std::optional<std::vector<NoteLine>> ReadNotes(const std::string& ownPath) {
    auto notes = bv::ReadReleaseNotes(ownPath);
    if (!notes) return std::nullopt;
    std::vector<NoteLine> lines;
    for (const auto& line : *notes) lines.push_back({line.text, line.heading});
    return lines;
}

}  // namespace bv::updater
