#pragma once
// The window's glass frame (desktop composition): the frame reaches 8 pixels into the
// client area on each side, or not at all.
#include <windows.h>

namespace bv::skin {

inline constexpr int kGlassMargin = 8;

// Switches the glass frame of `window` on or off; returns what the system answered.
// While it is on, the margins are painted black so that composition shows glass there.
HRESULT SetGlassFrame(HWND window, bool on);

// Whether the glass frame was last switched on for `window`.
bool GlassFrameOn(HWND window);

// The margin last asked of the system for `window` (8 or 0), -1 if never.
int GlassFrameMargin(HWND window);

}  // namespace bv::skin
