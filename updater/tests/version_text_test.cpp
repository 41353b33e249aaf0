/*
 * Checks that a dotted version is cut at its last point, the part after it becoming the build
 * number.
 */
#include "updater/logic/version_text.h"

#include <gtest/gtest.h>

namespace bv::updater {
namespace {

TEST(VersionText, SplitsAtTheLastPoint) {
    struct Case { const char* version; const char* text; };
    // Without a point the whole text counts as the build: "7" leaves nothing before " Build: ".
    for (const Case& c : {Case{"1.2.3.4", "1.2.3 Build: 4"}, Case{"1.0.0.12", "1.0.0 Build: 12"},
                          Case{"1.0.1.3", "1.0.1 Build: 3"}, Case{"2.0", "2 Build: 0"}, Case{"7", " Build: 7"},
                          Case{"", " Build: "}, Case{"1.2.", "1.2 Build: "}}) {
        EXPECT_EQ(VersionText(c.version), c.text) << c.version;
    }
}

}  // namespace
}  // namespace bv::updater
