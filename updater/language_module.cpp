/*
 * Finds the translated resources for the updater's window. A language code becomes the extension
 * of a file named after the program, that file is loaded for its resources, and the dialog
 * template is looked up there first and in the program itself second, so without a module the
 * built-in form is used.
 */
#include "updater/language_module.h"

#include "updater/paths.h"
#include "updater/resource.h"
#include "win/message_box.h"
#include "win/text.h"

namespace bv::updater {

std::string LanguageModulePath(const std::string& ownPath, const std::string& language) {
    std::string upper = language;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ChangeExtension(ownPath, "." + upper);
}

LanguageModule LoadLanguageModule(const std::string& ownPath, const std::string& language) {
    LanguageModule lang;
    // An empty code and fra need no module and return silently; the test is case-sensitive, so FRA
    // would look for a file.
    if (language.empty() || language == "fra") return lang;
    lang.Path = LanguageModulePath(ownPath, language);
    if (!FileExists(lang.Path)) {
        ShowMessage(MsgKind::Error, "erreur no file found: " + lang.Path);
        return lang;
    }
    // As a data file and image resource: the module's resources are read, its code never runs.
    lang.Module.reset(LoadLibraryExW(Widen(lang.Path).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!lang.Module) ShowMessage(MsgKind::Error, "error translation");
    return lang;
}

// The template points into the module's memory, so the module must stay loaded while it is used.
const DLGTEMPLATE* MainDialogTemplate(HMODULE languageModule) {
    for (HMODULE module : {languageModule, GetModuleHandleW(nullptr)}) {
        if (!module) continue;
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_MAIN), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
        if (!found) continue;
        HGLOBAL loaded = LoadResource(module, found);
        if (loaded) return static_cast<const DLGTEMPLATE*>(LockResource(loaded));
    }
    return nullptr;
}

}  // namespace bv::updater
