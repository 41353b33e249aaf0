#include "base/case_folding.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(CaseFolding, EveryScriptFoldsAsTheTableSays) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"ABC xyz 019 \\/*?.", "abc xyz 019 \\/*?."},
        // accented Latin
        {"ÉTÉ À Ç Ñ Ø Œ Ÿ Ž Ő", "été à ç ñ ø œ ÿ ž ő"},
        {"élodie\\Projets\\Été.txt", "élodie\\projets\\été.txt"},
        // Greek, both sigmas and the final one
        {"ΑΒΓΔ ΣΊΣΥΦΟΣ", "αβγδ σίσυφοσ"},
        {"ς", "σ"},
        // Cyrillic, the letters beyond the basic alphabet too
        {"ПРИВЕТ ЁЖ Ї Ґ", "привет ёж ї ґ"},
        // letters whose folding is not their lower case, or has no lower case
        {"ß", "ß"},     // one letter: never "ss"
        {"\u1E9E", "\u00DF"},  // the capital sharp s
        {"\u017F", "s"},  // the long s
        {"\u212A", "k"},  // the Kelvin sign
        {"\u212B", "\u00E5"},  // the angstrom sign
        {"\u00B5", "\u03BC"},  // the micro sign folds to the Greek mu
        {"\u0130", "\u0130"},  // the dotted capital I has no simple folding
        // full-width and beyond the basic plane
        {"ＡＢＣ", "ａｂｃ"},
        {"𐐀", "𐐨"},
        // lower case and text without letters stay as they are
        {"déjà 東京 ✓", "déjà 東京 ✓"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaseFolded(c.text), c.folded) << c.text;
        EXPECT_EQ(CaseFolded(c.folded), c.folded) << c.folded;
    }
}

TEST(CaseFolding, MalformedBytesStayAsTheyAre) {
    const std::string text = std::string("A\xC3") + "B\xFF" + "\xE2\x82";
    EXPECT_EQ(CaseFolded(text), std::string("a\xC3") + "b\xFF" + "\xE2\x82");
}

TEST(CaseFolding, CodePoints) {
    EXPECT_EQ(CaseFoldedCodePoint(U'É'), U'é');
    EXPECT_EQ(CaseFoldedCodePoint(0x212A), U'k');
    EXPECT_EQ(CaseFoldedCodePoint(0x017F), U's');
    EXPECT_EQ(CaseFoldedCodePoint(U'ß'), U'ß');
    EXPECT_EQ(CaseFoldedCodePoint(0x1E9E), U'ß');
    EXPECT_EQ(CaseFoldedCodePoint(0x10FFFF), char32_t(0x10FFFF));
}

}  // namespace
}  // namespace bv
