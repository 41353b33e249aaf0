#pragma once
// Which language the program speaks: French, its own, or English from its language module.
#include <cstdint>
#include <optional>

#include "base/ini_document.h"

namespace bv {

enum class UiLanguage { French, English };

// The choice of the Options tab ("Langue :"), stored as the list's index.
enum class LanguageSetting { Automatic = 0, French = 1, English = 2 };

// The stored index as a setting; a missing or unknown index is Automatic.
LanguageSetting LanguageSettingFromIndex(std::optional<int> index);

// The setting as the settings file keeps it (`Main\cbLanguage.ItemIndex`).
LanguageSetting ReadLanguageSetting(IniDocument& settings);

// French without the English module, else as the setting says; Automatic follows the user's
// interface language (a Windows language id: French whatever the country, English otherwise).
UiLanguage ChooseLanguage(std::uint16_t userUiLanguage, LanguageSetting setting, bool englishModulePresent);

}  // namespace bv
