#pragma once
// A language module: a resource-only DLL beside the updater, named after it with the
// language code in capitals as its extension (Brimvault_updater.ENG). It supplies the
// messages under the same numbers and the window's form.
#include <windows.h>

#include <string>

#include "win/unique_handle.h"

namespace bv::updater {

struct LanguageModule {
    UniqueHmodule Module;  // loaded as a data file: no code of it ever runs
    std::string Path;      // set whenever a module was asked for, loaded or not
};

// The module's path for a language code: own path with "." and the code in capitals in place
// of the extension.
std::string LanguageModulePath(const std::string& ownPath, const std::string& language);

// Loads the module for `language` unless it is empty or "fra". A missing file or a failed
// load is reported in a message box and leaves the program's own French texts.
LanguageModule LoadLanguageModule(const std::string& ownPath, const std::string& language);

// The form of the details window: from the module when it has one, else the program's own.
const DLGTEMPLATE* MainDialogTemplate(HMODULE languageModule);

}  // namespace bv::updater
