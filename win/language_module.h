#pragma once
// A language module: a resource-only DLL beside a program, named after it with the language
// code in capitals as its extension (Brimvault.ENG, Brimvault_updater.ENG). It supplies the
// program's texts under the same numbers, its forms and its menus; what it lacks comes from
// the program itself.
#include <windows.h>

#include <string>

#include "win/unique_handle.h"

namespace bv {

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

// The form `id`: from the module when it has one, else the program's own.
const DLGTEMPLATE* DialogTemplate(HMODULE languageModule, UINT id);

// The menu `id`: from the module when it has one, else the program's own.
HMENU LoadMenuFrom(HMODULE languageModule, UINT id);

}  // namespace bv
