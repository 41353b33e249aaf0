#pragma once
// The updater's language module (win/language_module.h): Brimvault_updater.ENG and the like,
// named by the handoff file's language code.
#include "updater/resource.h"
#include "win/language_module.h"

namespace bv::updater {

using bv::LanguageModule;
using bv::LanguageModulePath;
using bv::LoadLanguageModule;

// The details window's form: from the module when it has one, else the program's own.
inline const DLGTEMPLATE* MainDialogTemplate(HMODULE languageModule) { return DialogTemplate(languageModule, IDD_MAIN); }

}  // namespace bv::updater
