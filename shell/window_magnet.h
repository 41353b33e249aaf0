#pragma once
// The main window snaps to the edges of the screen's work area while the user drags it.
#include <windows.h>

namespace bv {

class MainWindow;

constexpr int kMagnetReach = 15;  // pixels

// `window` moved (never resized) so that each side within `reach` pixels of the matching
// edge of `area`, inside or outside, lies on that edge. Left and top win over right and bottom.
RECT SnapToEdges(const RECT& window, const RECT& area, int reach = kMagnetReach);

// Snaps the window during every drag (WM_MOVING), to the work area of its monitor.
void AttachWindowMagnet(MainWindow& form);

}  // namespace bv
