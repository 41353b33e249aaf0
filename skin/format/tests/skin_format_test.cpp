/*
 * Tests the skin format with the built-in skin files from BV_SKIN_DIR and with damaged copies of
 * one of them. Most tests load a file through LoadBuiltIn and take the text of FormatSkin as known
 * good input. The later tests judge the colours themselves: DrawnTexts pairs text colours with
 * backgrounds, and the contrast and the difference between skins are measured on the parsed
 * values.
 */
#include "skin/format/skin_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace bv::skin {
namespace {

// The built-in skins in resource order SKIN1..SKIN5.
const std::vector<std::pair<std::string, std::string>> kBuiltIn = {
    {"itunes.skn", "iTunes"}, {"msn.skn", "MSN"}, {"green-purple.skn", "Green purple"},
    {"vista.skn", "Vista"}, {"office2003.skn", "Office 2003"},
};

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string, which ParseSkin then refuses.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses EXPECT_TRUE because gtest's ASSERT macros cannot stand in a function that returns a value;
// after a failure the test goes on with a default Skin. The file name is appended directly, so
// BV_SKIN_DIR must end with a separator.
Skin LoadBuiltIn(const std::string& file) {
    const ParseResult r = ParseSkin(ReadFile(std::string(BV_SKIN_DIR) + file));
    EXPECT_TRUE(r.skin) << file << ": " << r.error;
    return r.skin.value_or(Skin{});
}

TEST(SkinFormat, BuiltInSkinsParseWithTheirNames) {
    for (const auto& [file, name] : kBuiltIn) EXPECT_EQ(LoadBuiltIn(file).name, name) << file;
}

TEST(SkinFormat, FormatThenParseGivesTheSameSkin) {
    for (const auto& [file, name] : kBuiltIn) {
        const Skin skin = LoadBuiltIn(file);
        const ParseResult again = ParseSkin(FormatSkin(skin));
        ASSERT_TRUE(again.skin) << again.error;
        // Skin has no comparison of its own, so the written texts are compared, which covers every
        // key. The two checks after it look at parsed members directly.
        EXPECT_EQ(FormatSkin(*again.skin), FormatSkin(skin));
        EXPECT_EQ(again.skin->windowTexture, skin.windowTexture);
        EXPECT_EQ(again.skin->selection, skin.selection);
    }
}

TEST(SkinFormat, ReadsColoursTextureCommentsAndBlanks) {
    std::string text = FormatSkin(LoadBuiltIn("vista.skn"));
    // FormatSkin ends its lines with CRLF and these end with LF, so one text tests both.
    text += "\n; a comment\n\n";
    // The text is a temporary, but the result owns its strings and may be used after this
    // statement.
    const ParseResult r = ParseSkin("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(r.skin) << r.error;
    EXPECT_EQ(r.skin->windowTexture, Texture::Glass);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(r.skin->window.top, (Rgb{0x2B, 0x3B, 0x50}));
    EXPECT_EQ(r.skin->buttonText, (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(SkinFormat, RefusesDamagedFilesWithTheLine) {
    const std::string good = FormatSkin(LoadBuiltIn("msn.skn"));
    // Changes the first match in a copy of the good text. `from` must occur there: with npos as
    // position, replace throws.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        std::string text, errorPart;
    };
    const std::vector<Case> cases = {
        {"", "empty file"},
        {"BrimvaultSkin 2\r\n", "line 1: not a skin file"},
        {replace("field.text = #0B2A55", "field.text = #0B2A5"), "line 31: bad colour"},
        {replace("field.text = #0B2A55", "field.text = #0B2A5G"), "bad colour"},
        {replace("field.text = #0B2A55", "field.txt = #0B2A55"), "unknown key field.txt"},
        {replace("field.text = #0B2A55\r\n", ""), "missing key field.text"},
        {replace("field.text = #0B2A55", "field.text #0B2A55"), "expected key = value"},
        {replace("window.texture = none", "window.texture = wood"), "unknown texture"},
        {replace("field.text = #0B2A55", "field = #FFFFFF"), "repeated key field"},
        {replace("name = MSN", "name ="), "empty name"},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseSkin(c.text);
        EXPECT_FALSE(r.skin) << c.errorPart;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error << " / wanted " << c.errorPart;
    }
}

// The two greys lie on either side of 4.5, the limit used in the readability test below.
TEST(SkinFormat, ContrastRatioMatchesKnownValues) {
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({255, 255, 255}, {255, 255, 255}), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio({0x76, 0x76, 0x76}, {255, 255, 255}), 4.54, 0.01);
}

// Every text the engine draws, against every background it draws that text on, with the
// texture's strongest shift applied to the window background.
struct TextOn {
    const char* what;
    Rgb text;
    std::vector<Rgb> backgrounds;
};

std::vector<TextOn> DrawnTexts(const Skin& s) {
    // The texture lies on the window and page backgrounds.
    auto textured = [&s](const Gradient& g) {
        // Gives two colours without a texture, six when brushed (both ends, each also 8 lighter
        // and 8 darker) and three with glass, where only the top colour is lifted.
        std::vector<Rgb> colours = {g.top, g.bottom};
        if (s.windowTexture == Texture::Brushed)
            for (Rgb c : {g.top, g.bottom}) {
                colours.push_back(Shift(c, kBrushedAmplitude));
                colours.push_back(Shift(c, -kBrushedAmplitude));
            }
        if (s.windowTexture == Texture::Glass) colours.push_back(Shift(g.top, kGlassLift));
        return colours;
    };
    const std::vector<Rgb> window = textured(s.window), page = textured(s.page);
    // Group captions and links can lie on the window or on a page, so they are tested against
    // both.
    std::vector<Rgb> surfaces = window;
    surfaces.insert(surfaces.end(), page.begin(), page.end());
    return {
        {"window text", s.windowText, window},
        {"page text", s.pageText, page},
        {"tab text", s.tabText, {s.tab.top, s.tab.bottom}},
        {"selected tab text", s.tabActiveText, {s.tabActive.top, s.tabActive.bottom}},
        {"group caption", s.groupText, surfaces},
        {"button text", s.buttonText,
         {s.button.top, s.button.bottom, s.buttonHot.top, s.buttonHot.bottom, s.buttonPressed.top,
          s.buttonPressed.bottom}},
        {"field text", s.fieldText, {s.field}},
        {"selected line", s.selectionText, {s.selection}},
        {"panel text", s.panelText, {s.panel.top, s.panel.bottom, Mix(s.panel.top, s.panel.bottom, 0.5)}},
        {"menu text", s.menuText, {s.menu}},
        {"link", s.link, surfaces},
        {"link under the mouse", s.linkHot, surfaces},
    };
}

// 4.5 is the minimum the web accessibility guidelines set for normal text at level AA. A new text
// colour is covered only once DrawnTexts lists it.
TEST(SkinFormat, EveryTextIsReadableInEveryBuiltInSkin) {
    for (const auto& [file, name] : kBuiltIn) {
        const Skin skin = LoadBuiltIn(file);
        for (const TextOn& t : DrawnTexts(skin))
            for (Rgb bg : t.backgrounds) {
                // Any point of a gradient lies between its ends, so the ends bound the contrast.
                EXPECT_GE(ContrastRatio(t.text, bg), 4.5)
                    << name << ": " << t.what << " on #" << std::hex << int(bg.r) << "," << int(bg.g) << ","
                    << int(bg.b);
            }
    }
}

TEST(SkinFormat, BuiltInSkinsLookDifferent) {
    // Window backgrounds of any two skins differ clearly (sum of channel distances).
    auto distance = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    // Starting j after i takes each pair once and no skin against itself: five skins give ten
    // pairs.
    for (size_t i = 0; i < kBuiltIn.size(); ++i)
        for (size_t j = i + 1; j < kBuiltIn.size(); ++j) {
            // The middle of the window gradient and the lower button colour are added up, so skins
            // with similar windows can still pass by their buttons. Channel distances of 30, 0 and
            // 30 make 60, which is not yet enough.
            const Skin a = LoadBuiltIn(kBuiltIn[i].first), b = LoadBuiltIn(kBuiltIn[j].first);
            EXPECT_GT(distance(Mix(a.window.top, a.window.bottom, 0.5), Mix(b.window.top, b.window.bottom, 0.5)) +
                          distance(a.button.bottom, b.button.bottom),
                      60)
                << a.name << " / " << b.name;
        }
}

}  // namespace
}  // namespace bv::skin
