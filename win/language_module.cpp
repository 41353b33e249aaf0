/*
 * Finds and loads the language module beside a program and fetches dialogs and menus from it. Each
 * lookup tries the module first and then the running program, so a null or incomplete module still
 * yields the program's own resource.
 */
#include "win/language_module.h"

#include "base/file_io.h"
#include "base/path_text.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/win_msg.h"

namespace bv {

std::string LanguageModulePath(const std::string& ownPath, const std::string& language) {
    std::string upper = language;
    // Only ASCII letters are raised, whatever the locale: "eng" gives the extension ".ENG".
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ChangeFileExt(ownPath, "." + upper);
}

LanguageModule LoadLanguageModule(const std::string& ownPath, const std::string& language) {
    LanguageModule lang;
    // Module and Path both stay empty here, which tells "none asked for" from a failed load, where
    // Path is set.
    if (language.empty() || language == "fra") return lang;
    lang.Path = LanguageModulePath(ownPath, language);
    if (!FileExists(lang.Path)) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_LANGUAGE_MODULE_MISSING) + lang.Path);
        return lang;
    }
    // As a data file and image resource: the module's resources are read, its code never runs.
    lang.Module.reset(LoadLibraryExW(Widen(lang.Path).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!lang.Module) ShowMessage(MsgKind::Error, LoadMsg(IDS_LANGUAGE_MODULE_UNREADABLE));
    return lang;
}

const DLGTEMPLATE* DialogTemplate(HMODULE languageModule, UINT id) {
    for (HMODULE module : {languageModule, GetModuleHandleW(nullptr)}) {
        if (!module) continue;
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
        if (!found) continue;
        HGLOBAL loaded = LoadResource(module, found);
        // The pointer leads into the module's mapped resources: it needs no freeing, but ends with
        // the module, so the LanguageModule must outlive its use.
        if (loaded) return static_cast<const DLGTEMPLATE*>(LockResource(loaded));
    }
    return nullptr;
}

HMENU LoadMenuFrom(HMODULE languageModule, UINT id) {
    HMENU menu = languageModule ? LoadMenuW(languageModule, MAKEINTRESOURCEW(id)) : nullptr;
    // A menu that is not attached to a window has to be destroyed by the caller.
    return menu ? menu : LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

}  // namespace bv
