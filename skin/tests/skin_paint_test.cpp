#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "skin/skin_apply.h"
#include "skin/skin_engine.h"
#include "test_window.h"

namespace bv::skin {
namespace {

using test::FreshFolder;
using test::PrintedPixel;
using test::TestWindow;

Rgb ToRgb(COLORREF c) {
    return {static_cast<std::uint8_t>(GetRValue(c)), static_cast<std::uint8_t>(GetGValue(c)),
            static_cast<std::uint8_t>(GetBValue(c))};
}

// Whether every channel of `c` lies between the two ends of `g` (a point of the gradient).
bool InGradient(COLORREF c, const Gradient& g, int slack = 2) {
    const Rgb x = ToRgb(c);
    auto within = [slack](int v, int a, int b) { return v >= std::min(a, b) - slack && v <= std::max(a, b) + slack; };
    return within(x.r, g.top.r, g.bottom.r) && within(x.g, g.top.g, g.bottom.g) && within(x.b, g.top.b, g.bottom.b);
}

bool Same(COLORREF c, Rgb expected) { return ToRgb(c) == expected; }

struct Probe {
    const char* what;
    HWND window;
    int x, y;
};

std::vector<Probe> Probes(const TestWindow& w) {
    return {{"window", w.top, 2, 300}, {"button", w.button, 4, 13},  {"list", w.list, 150, 60},
            {"progress track", w.progress, 190, 7}, {"progress bar", w.progress, 20, 7}, {"label", w.label, 148, 14},
            {"combo", w.combo, 30, 3},   {"panel", w.panel, 290, 90}};
}

TEST(SkinPaint, ControlsTakeTheSkinColours) {
    TestWindow w;
    ASSERT_TRUE(ApplySkin(w.top, 3, FreshFolder("bv-skin-paint")));
    const Skin& k = *SkinOf(w.top);
    EXPECT_TRUE(InGradient(PrintedPixel(w.top, 2, 300), k.window));
    EXPECT_TRUE(InGradient(PrintedPixel(w.button, 4, 13), k.button));
    EXPECT_TRUE(Same(PrintedPixel(w.list, 150, 60), k.field));
    EXPECT_TRUE(Same(PrintedPixel(w.progress, 190, 7), k.progressTrack));
    EXPECT_TRUE(InGradient(PrintedPixel(w.progress, 20, 8), k.progressBar));
    EXPECT_TRUE(InGradient(PrintedPixel(w.label, 148, 14), k.page));
    EXPECT_TRUE(InGradient(PrintedPixel(w.page, 300, 150), k.page));
    EXPECT_TRUE(InGradient(PrintedPixel(w.panel, 250, 80), k.panel));

    // Edit boxes get their colours from the window that holds them.
    HDC dc = CreateCompatibleDC(nullptr);
    const LRESULT brush = SendMessageW(w.page, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(w.edit));
    EXPECT_NE(brush, 0);
    EXPECT_TRUE(Same(GetTextColor(dc), k.fieldText));
    EXPECT_TRUE(Same(GetBkColor(dc), k.field));
    DeleteDC(dc);
}

TEST(SkinPaint, ChildrenCreatedLaterAreSkinnedToo) {
    TestWindow w;
    ASSERT_TRUE(ApplySkin(w.top, 4, FreshFolder("bv-skin-late")));
    HWND late = CreateWindowExW(0, L"Button", L"Annuler", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 40, 100, 26,
                                w.panel, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(InGradient(PrintedPixel(late, 4, 13), SkinOf(w.top)->button));
}

TEST(SkinPaint, NormalGivesTheSystemLookBack) {
    TestWindow w;
    const std::vector<Probe> probes = Probes(w);
    std::vector<COLORREF> before;
    for (const Probe& p : probes) before.push_back(PrintedPixel(p.window, p.x, p.y));
    const std::string folder = FreshFolder("bv-skin-normal");
    ASSERT_TRUE(ApplySkin(w.top, 4, folder));
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const Probe& p = probes[i];
        if (PrintedPixel(p.window, p.x, p.y) != before[i]) ++changed;
        else ADD_FAILURE() << p.what << " looks the same under the skin";
    }
    EXPECT_EQ(changed, static_cast<int>(before.size()));
    ASSERT_TRUE(ApplySkin(w.top, 0, folder));
    for (size_t i = 0; i < before.size(); ++i) {
        const Probe& p = probes[i];
        EXPECT_EQ(PrintedPixel(p.window, p.x, p.y), before[i]) << p.what;
    }
}

TEST(SkinPaint, EverySkinLooksDifferent) {
    TestWindow w;
    const std::string folder = FreshFolder("bv-skin-distinct");
    std::set<std::vector<COLORREF>> looks;
    for (int index = 0; index < static_cast<int>(kSkinNames.size()); ++index) {
        ASSERT_TRUE(ApplySkin(w.top, index, folder));
        std::vector<COLORREF> look;
        for (const Probe& p : Probes(w)) look.push_back(PrintedPixel(p.window, p.x, p.y));
        looks.insert(look);
    }
    EXPECT_EQ(looks.size(), kSkinNames.size());
}

}  // namespace
}  // namespace bv::skin
