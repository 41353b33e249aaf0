// The window snaps to the screen's edges while it is dragged.
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/tests/window_test_support.h"
#include "shell/window_magnet.h"

namespace bv::test {
namespace {

TEST(WindowMagnet, SnapsSidesWithinFifteenPixelsOfAnEdge) {
    const RECT area{0, 0, 1280, 1000};
    // The window is 300 x 200, so it touches the right edge at left 1280 - 300 = 980 and the
    // bottom edge at top 1000 - 200 = 800. The pairs at 15 and 16 px pin the limit as inclusive,
    // and negative positions check that an edge pulls from outside too.
    const struct {
        const char* what;
        LONG left, top;          // of a 300 x 200 window
        LONG snappedLeft, snappedTop;
    } cases[] = {
        {"far from every edge", 500, 400, 500, 400},
        {"10 px right of the left edge", 10, 400, 0, 400},
        {"15 px right of the left edge", 15, 400, 0, 400},
        {"16 px right of the left edge", 16, 400, 16, 400},
        {"14 px past the left edge", -14, 400, 0, 400},
        {"16 px past the left edge", -16, 400, -16, 400},
        {"12 px short of the right edge", 968, 400, 980, 400},
        {"10 px past the right edge", 990, 400, 980, 400},
        {"near the top", 500, 7, 500, 0},
        {"near the bottom", 500, 785, 500, 800},
        {"near a corner", 1275 - 300, -9, 980, 0},
    };
    for (const auto& c : cases) {
        RECT snapped = SnapToEdges(RECT{c.left, c.top, c.left + 300, c.top + 200}, area);
        EXPECT_EQ(snapped.left, c.snappedLeft) << c.what;
        EXPECT_EQ(snapped.top, c.snappedTop) << c.what;
        // Both sides of an axis must move by the same amount, or the snap would resize the window.
        EXPECT_EQ(snapped.right - snapped.left, 300) << c.what;
        EXPECT_EQ(snapped.bottom - snapped.top, 200) << c.what;
    }
    // A window as wide as the area meets the left edge first.
    RECT wide = SnapToEdges(RECT{5, 300, 1285, 400}, area);
    EXPECT_EQ(wide.left, 0);
}

TEST(WindowMagnet, TheWindowSnapsWhileItIsDragged) {
    MainWindow* form = NewMainWindow();
    ASSERT_NE(form, nullptr);
    AttachWindowMagnet(*form);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // Only the left side is near an edge: 9 px away, while the top is 300 px below its own. The
    // whole rectangle should therefore shift by -9 across and stay put vertically.
    RECT dragged{work.left + 9, work.top + 300, work.left + 309, work.top + 500};
    // SendMessageW returns after the handler has run, and the handler writes its correction into
    // `dragged` itself, so the result can be read at once. TRUE tells Windows that the message was
    // processed.
    LRESULT handled = SendMessageW(form->Handle(), WM_MOVING, WMSZ_LEFT, LPARAM(&dragged));
    EXPECT_EQ(handled, TRUE);
    EXPECT_EQ(dragged.left, work.left);
    EXPECT_EQ(dragged.right, work.left + 300);
    EXPECT_EQ(dragged.top, work.top + 300);
    // Moves made by the program itself are left exact.
    SetWindowPos(form->Handle(), nullptr, work.left + 9, work.top + 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT placed;
    GetWindowRect(form->Handle(), &placed);
    EXPECT_EQ(placed.left, work.left + 9);
    DestroyWindow(form->Handle());
    MSG quit;
    // Any quit message left in this thread's queue is taken out, since it would end the message
    // loop of a later test at once.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

}  // namespace
}  // namespace bv::test
