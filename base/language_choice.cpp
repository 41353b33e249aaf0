#include "base/language_choice.h"

#include "base/app_ini_storage.h"

namespace bv {

namespace {

// The primary language of a Windows language id is its low ten bits; French is 0x0C
// (fr-FR 0x040C, fr-BE 0x080C, fr-CA 0x0C0C, fr-CH 0x100C...).
constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t kPrimaryFrench = 0x0C;

}  // namespace

LanguageSetting LanguageSettingFromIndex(std::optional<int> index) {
    if (index == int(LanguageSetting::French)) return LanguageSetting::French;
    if (index == int(LanguageSetting::English)) return LanguageSetting::English;
    return LanguageSetting::Automatic;
}

LanguageSetting ReadLanguageSetting(IniDocument& settings) {
    // The same path and default section as every value the window stores.
    return LanguageSettingFromIndex(AppIniStorage(settings, "General").ReadInteger("Main\\cbLanguage.ItemIndex"));
}

UiLanguage ChooseLanguage(std::uint16_t userUiLanguage, LanguageSetting setting, bool englishModulePresent) {
    if (!englishModulePresent) return UiLanguage::French;
    switch (setting) {
    case LanguageSetting::French: return UiLanguage::French;
    case LanguageSetting::English: return UiLanguage::English;
    case LanguageSetting::Automatic: break;
    }
    return (userUiLanguage & kPrimaryLanguageMask) == kPrimaryFrench ? UiLanguage::French : UiLanguage::English;
}

}  // namespace bv
