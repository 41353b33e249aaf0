/*
 * Decides between French and English from three inputs: the user's interface language, the stored
 * setting and whether the module is there. The missing module is the strongest, since it gives
 * French even against an explicit English; next comes an explicit setting, and the interface
 * language counts only under Automatic. The second test covers the step before, where the setting
 * is read from the settings document.
 */
#include "base/language_choice.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

// A Windows language identifier keeps the language in its low ten bits and the country above them.
// All three French values give 0x0C under the mask 0x3FF, which is why comparing whole identifiers
// would miss Canada and Switzerland.
constexpr std::uint16_t kFrenchFrance = 0x040C, kFrenchCanada = 0x0C0C, kFrenchSwitzerland = 0x100C,
                        kEnglishUs = 0x0409, kGerman = 0x0407, kNeutral = 0x0000;

TEST(LanguageChoiceTest, UserLanguageSettingAndModuleGiveTheLanguage) {
    using S = LanguageSetting;
    constexpr UiLanguage fr = UiLanguage::French, en = UiLanguage::English;
    const struct {
        std::uint16_t ui;
        LanguageSetting setting;
        bool module;
        UiLanguage expected;
    } cases[] = {
        // Automatic follows the user's interface language, French in any country.
        {kFrenchFrance, S::Automatic, true, fr},
        {kFrenchCanada, S::Automatic, true, fr},
        {kFrenchSwitzerland, S::Automatic, true, fr},
        {kEnglishUs, S::Automatic, true, en},
        {kGerman, S::Automatic, true, en},
        {kNeutral, S::Automatic, true, en},
        // A choice made in the Options tab holds whatever the system's language.
        {kFrenchFrance, S::English, true, en},
        {kEnglishUs, S::French, true, fr},
        {kFrenchFrance, S::French, true, fr},
        {kEnglishUs, S::English, true, en},
        // Without the module there is only French.
        {kEnglishUs, S::Automatic, false, fr},
        {kEnglishUs, S::English, false, fr},
        {kFrenchFrance, S::English, false, fr},
        {kGerman, S::French, false, fr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLanguage(c.ui, c.setting, c.module), c.expected)
            << std::hex << c.ui << " setting " << int(c.setting) << " module " << c.module;
}

TEST(LanguageChoiceTest, StoredIndexReadsAsSettingAndAnythingElseAsAutomatic) {
    // The index is part of the file format, so renumbering the settings would change what a stored
    // choice means. An absent entry, 3, -1 and a word all fall back to Automatic, and so does a
    // valid 2 under [General], because the entry counts only in [Main].
    const struct {
        const char* file;
        LanguageSetting expected;
    } cases[] = {
        {"[Main]\r\ncbLanguage.ItemIndex=0\r\n", LanguageSetting::Automatic},
        {"[Main]\r\ncbLanguage.ItemIndex=1\r\n", LanguageSetting::French},
        {"[Main]\r\ncbLanguage.ItemIndex=2\r\n", LanguageSetting::English},
        {"", LanguageSetting::Automatic},
        {"[Main]\r\ncbLanguage.ItemIndex=3\r\n", LanguageSetting::Automatic},
        {"[Main]\r\ncbLanguage.ItemIndex=-1\r\n", LanguageSetting::Automatic},
        {"[Main]\r\ncbLanguage.ItemIndex=English\r\n", LanguageSetting::Automatic},
        {"[General]\r\ncbLanguage.ItemIndex=2\r\n", LanguageSetting::Automatic},
    };
    for (const auto& c : cases) {
        IniDocument document = IniDocument::FromText(c.file);
        EXPECT_EQ(ReadLanguageSetting(document), c.expected) << c.file;
    }
}

}  // namespace
}  // namespace bv
