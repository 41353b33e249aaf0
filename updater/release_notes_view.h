#pragma once
// The release notes in the rich text box: version headings in 12 points, bold, blue; the
// other lines in 10 points in the window-text colour; no word wrap.
#include <windows.h>

#include <vector>

#include "update/release_notes.h"

namespace bv::updater {

// Tahoma 10 points, both scroll bars, no word wrap.
void PrepareNotesBox(HWND box);

// Replaces the box's content with the lines, each with its own attributes.
void ShowReleaseNotes(HWND box, const std::vector<NoteLine>& lines);

}  // namespace bv::updater
