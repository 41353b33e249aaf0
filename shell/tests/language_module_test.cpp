// Brimvault.ENG against Brimvault.exe: the module carries every text, form and menu of the
// program under the same numbers and names, and none of its texts is French.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "shell/language_msg.h"
#include "win/language_module.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

// Wine maps drive Z: to the Unix root, so an absolute build path such as "/build/a.exe" becomes
// "Z:\build\a.exe".
std::string WinePath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// Mapping the file as data runs none of its code and resolves none of its imports, so a second
// program file can be read inside this process. The returned owner is null when loading fails,
// which the callers assert on.
bv::UniqueHmodule LoadAsData(const char* path) {
    return bv::UniqueHmodule(LoadLibraryExW(bv::Widen(WinePath(path)).c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// A value below 65536 is the resource number itself. Otherwise it points to a textual name, which
// is skipped because the set holds numbers. Returning TRUE keeps the enumeration going.
BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<UINT>*>(names)->insert(UINT(ULONG_PTR(name)));
    return TRUE;
}

std::set<UINT> ResourceNames(HMODULE module, LPCWSTR type) {
    std::set<UINT> names;
    // The enumeration finishes before this call returns, so handing the callback a pointer to a
    // local set is sound. A type the module lacks leaves the set empty.
    EnumResourceNamesW(module, type, AddName, LONG_PTR(&names));
    return names;
}

// Every string of the module by number (string tables hold blocks of 16).
std::map<UINT, std::string> Strings(HMODULE module) {
    std::map<UINT, std::string> texts;
    for (UINT block : ResourceNames(module, MAKEINTRESOURCEW(6) /* RT_STRING */)) {
        // Blocks count from 1: block 7 covers numbers 96 to 111.
        for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
            const wchar_t* text = nullptr;
            // With a buffer length of 0, LoadStringW stores a pointer into the module's own
            // resource instead of copying. That text has no terminating zero, so the returned
            // length must bound it. Unused slots of a block give 0 and are left out.
            int n = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
            if (n > 0 && text) texts[id] = bv::Narrow(std::wstring_view(text, size_t(n)));
        }
    }
    return texts;
}

// Searches for byte sequences, case included. The short articles carry spaces on both sides so
// that "table" or "file" does not count as French.
bool LooksFrench(const std::string& text) {
    for (const char* mark : {"à", "â", "ç", "é", "è", "ê", "î", "ô", "û", "œ", "É", "Ê", " le ", " la ", " les ", " des ",
                             " du ", "Sauvegard", "Restaur", "dossier", "clef", "Annuler", "Erreur", "Attention"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}

TEST(EnglishModule, CarriesEveryTextOfTheProgramInEnglish) {
    bv::UniqueHmodule program = LoadAsData(BV_BRIMVAULT_EXE_PATH);
    bv::UniqueHmodule english = LoadAsData(BV_BRIMVAULT_ENG_PATH);
    ASSERT_TRUE(program && english);
    std::map<UINT, std::string> french = Strings(program.get()), translated = Strings(english.get());
    // Without this floor, a program whose strings could not be read would pass the loops below
    // with nothing compared.
    ASSERT_GT(french.size(), 100u);
    for (const auto& [id, text] : french) {
        auto found = translated.find(id);
        EXPECT_NE(found, translated.end()) << id << " has no English text: " << text;
    }
    for (const auto& [id, text] : translated) {
        EXPECT_TRUE(french.count(id)) << id << " is not a text of the program: " << text;
        // The language list names each language in its own words.
        if (id == IDS_LANGUAGE_FRENCH) {
            EXPECT_EQ(text, "Français");
            continue;
        }
        EXPECT_FALSE(LooksFrench(text)) << id << ": " << text;
    }
}

TEST(EnglishModule, CarriesEveryFormAndMenu) {
    bv::UniqueHmodule program = LoadAsData(BV_BRIMVAULT_EXE_PATH);
    bv::UniqueHmodule english = LoadAsData(BV_BRIMVAULT_ENG_PATH);
    ASSERT_TRUE(program && english);
    for (LPCWSTR type : {MAKEINTRESOURCEW(5) /* RT_DIALOG */, MAKEINTRESOURCEW(4) /* RT_MENU */}) {
        std::set<UINT> names = ResourceNames(program.get(), type);
        // Two empty sets would compare equal below, so the program must have at least one resource
        // of the type.
        EXPECT_FALSE(names.empty());
        EXPECT_EQ(ResourceNames(english.get(), type), names);
    }
    // The window takes each form from the module.
    for (UINT form : ResourceNames(program.get(), MAKEINTRESOURCEW(5)))
        EXPECT_NE(bv::DialogTemplate(english.get(), form), nullptr) << form;
}

TEST(EnglishModule, ItsPathIsTheProgramsWithTheLanguageCode) {
    // The extension is replaced and the code put in capitals: ".exe" with "eng" gives ".ENG".
    EXPECT_EQ(bv::LanguageModulePath("C:\\Programmes\\Brimvault\\Brimvault.exe", "eng"),
              "C:\\Programmes\\Brimvault\\Brimvault.ENG");
}

}  // namespace
