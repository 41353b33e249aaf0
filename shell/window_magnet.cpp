#include "shell/window_magnet.h"

#include <cstdlib>

#include "shell/main_window.h"

namespace bv {

namespace {

// How far to move one axis so that a near side touches its edge; 0 when none is near.
LONG Pull(LONG low, LONG high, LONG areaLow, LONG areaHigh, int reach) {
    if (std::labs(areaLow - low) <= reach) return areaLow - low;
    if (std::labs(areaHigh - high) <= reach) return areaHigh - high;
    return 0;
}

}  // namespace

RECT SnapToEdges(const RECT& window, const RECT& area, int reach) {
    LONG dx = Pull(window.left, window.right, area.left, area.right, reach);
    LONG dy = Pull(window.top, window.bottom, area.top, area.bottom, reach);
    return RECT{window.left + dx, window.top + dy, window.right + dx, window.bottom + dy};
}

void AttachWindowMagnet(MainWindow& form) {
    // WM_MOVING comes only while the user drags, so moves made by the program stay exact.
    form.OnMessage(WM_MOVING, [](WPARAM, LPARAM lp, LRESULT& result) {
        auto* proposed = reinterpret_cast<RECT*>(lp);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromRect(proposed, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
        *proposed = SnapToEdges(*proposed, monitor.rcWork);
        result = TRUE;
        return true;
    });
}

}  // namespace bv
