/*
 * Pins down the figures and texts of a progress display: percent, whole Ko per second, seconds
 * left and clock text. An empty result means that no figure can be given, which the tests keep
 * apart from a real zero. Divisions into Ko drop the remainder, while percent and seconds left
 * round halves to the even neighbour.
 */
#include "updater/logic/progress_figures.h"

#include <gtest/gtest.h>

namespace bv::updater {
namespace {

TEST(ProgressFigures, QuarterAfterTenSeconds) {
    // 250,000 of 1,000,000 bytes after 10 s.
    EXPECT_EQ(PercentDone(250000, 1000000), 25);
    EXPECT_EQ(SpeedKoPerSec(250000, 10), 24);  // 244 Ko div 10 s
    // 250,000 bytes in 10 s make 25,000 per second, so the whole file takes 40 s and 30 remain.
    EXPECT_EQ(SecondsLeft(250000, 1000000, 10), 30);
    EXPECT_EQ(WholeWithTwoDecimals(24, ","), "24,00");
    EXPECT_EQ(WholeWithTwoDecimals(24), "24.00");
}

TEST(ProgressFigures, NothingDuringFirstSecondOrWithoutData) {
    EXPECT_FALSE(SpeedKoPerSec(5000, 0));
    EXPECT_FALSE(SecondsLeft(5000, 100000, 0));
    EXPECT_FALSE(SecondsLeft(0, 100000, 5));
    // No bytes after five seconds is a real speed of 0, not an empty result.
    EXPECT_EQ(SpeedKoPerSec(0, 5), 0);
}

TEST(ProgressFigures, PercentRoundsHalvesToEven) {
    struct Case { int64_t received, expected, percent; };
    // The first four are exact halves: 0.5, 1.5, 2.5 and 3.5 give 0, 2, 2 and 4. 1500 of 1000
    // shows that the percent is not capped at 100.
    for (const Case& c : {Case{1, 200, 0}, Case{3, 200, 2}, Case{5, 200, 2}, Case{7, 200, 4}, Case{999, 1000, 100},
                          Case{1000, 1000, 100}, Case{1500, 1000, 150}, Case{0, 1000, 0}}) {
        EXPECT_EQ(PercentDone(c.received, c.expected), c.percent) << c.received << "/" << c.expected;
    }
}

TEST(ProgressFigures, NoPercentWithoutSize) {
    EXPECT_FALSE(PercentDone(500, 0));
    EXPECT_FALSE(PercentDone(500, -4));
}

TEST(ProgressFigures, FileLargerThanAnnouncedLeavesNoTime) {
    // At 200,000 bytes per second the announced size needed 5 s, and 10 have passed: the result is
    // -5, which the clock text shows as zero.
    auto left = SecondsLeft(2000000, 1000000, 10);
    ASSERT_TRUE(left);
    EXPECT_LT(*left, 0);
    EXPECT_EQ(SecondsToText(*left), "00:00:00");
}

TEST(ProgressFigures, SecondsLeftRoundsHalvesToEven) {
    // 1000 / (400 / 2) - 2 = 3; 1100 / 400 * 2 - 2 = 3.5 -> 4; 900 / 200 * 1... use exact halves.
    EXPECT_EQ(SecondsLeft(400, 1000, 2), 3);
    EXPECT_EQ(SecondsLeft(400, 1100, 2), 4);   // 5.5 - 2 = 3.5 -> 4
    // Rounding halves up would give 5 here; the 3.5 above gives 4 under either rule.
    EXPECT_EQ(SecondsLeft(400, 1300, 2), 4);   // 6.5 - 2 = 4.5 -> 4
}

TEST(ProgressFigures, ClockText) {
    struct Case { int64_t seconds; const char* text; };
    // Whole days drop out: 90061 is 86400 + 3661, so only 01:01:01 is left.
    for (const Case& c : {Case{0, "00:00:00"}, Case{-5, "00:00:00"}, Case{59, "00:00:59"}, Case{3600, "01:00:00"},
                          Case{90061, "01:01:01"}, Case{86399, "23:59:59"}, Case{86400, "00:00:00"}}) {
        EXPECT_EQ(SecondsToText(c.seconds), c.text) << c.seconds;
    }
    EXPECT_EQ(SecondsToText(3723, "."), "01.02.03");
}

TEST(ProgressFigures, SizeInKo) {
    EXPECT_EQ(SizeInKo(1023), 0);
    EXPECT_EQ(SizeInKo(1024), 1);
    EXPECT_EQ(SizeInKo(2047), 1);
    // 2,500,000 / 1024 is 2441.4, cut to 2441.
    EXPECT_EQ(SizeInKo(2500000), 2441);
    EXPECT_EQ(SizeInKo(-1), 0);
}

}  // namespace
}  // namespace bv::updater
