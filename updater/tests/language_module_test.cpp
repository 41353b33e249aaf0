/*
 * Checks the built updater program and its English language module by reading their resources.
 * Both are loaded as data through Module; messages are then fetched with LoadMsg, and the two main
 * forms are created as real windows to compare captions. The manifest is checked against the
 * version block, and the last tests cover how a module's path is formed and when none is loaded.
 * The file paths come from build macros and are turned into Wine paths first.
 */
#include "updater/language_module.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "updater/resource.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv::updater {
namespace {

// Built files, as Wine sees the Unix paths the build gives.
std::string WinePath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// Loads a program or module for its resources only: with these flags none of its code runs. The
// handle frees it at the end of the test, so templates and other resource pointers must not
// outlive the object.
struct Module {
    explicit Module(const char* path)
        : handle(LoadLibraryExW(Widen(WinePath(path)).c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    UniqueHmodule handle;
};

std::string MessageOf(HMODULE module, UINT id) {
    SetStringModule(module);
    std::string text = LoadMsg(id);
    // The string module is shared state. Resetting it keeps later lookups from using a module that
    // has been unloaded by then.
    SetStringModule(nullptr);
    return text;
}

struct Message {
    UINT id;
    const char* french;
};

// The updater's manifest and version block come from the same build settings.
TEST(UpdaterFile, TheManifestNamesTheVersionOfTheVersionBlock) {
    Module program(BV_UPDATER_EXE_PATH);
    ASSERT_TRUE(program.handle);
    HMODULE module = program.handle.get();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    // Resource data has no terminating zero, so the length has to come from SizeofResource.
    std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                         SizeofResource(module, found));
    HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    ASSERT_NE(block, nullptr);
    // The offset adds up as three 16-bit header fields (6 bytes) and the 16 UTF-16 units of the
    // key with its zero (32 bytes), 38 in all, padded to 40 for 4-byte alignment.
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(static_cast<const void*>(
        static_cast<const char*>(LockResource(LoadResource(module, block))) + 40));  // after "VS_VERSION_INFO"
    // The signature confirms the offset before any version field is read from it.
    ASSERT_EQ(info->dwSignature, 0xFEEF04BDu);
    // Each 32-bit half holds two numbers, the high word first: 0x00020005 in the upper half reads
    // as "2.5".
    std::string version = std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
                          std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
                          std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
                          std::to_string(LOWORD(info->dwFileVersionLS));
    // This is a plain text search, so the order of the attributes and the single space between
    // them count too.
    EXPECT_NE(manifest.find("name=\"Brimvault.Updater\" version=\"" + version + "\""), std::string::npos)
        << manifest;
}

// The French texts are compared byte for byte, accents and line breaks included. Changing a
// message in the program's resources means changing it here too.
const Message kMessages[] = {
    {IDS_APP_RUNNING_ASK,
     "L'assistant de mise à jour a détecté que Brimvault est actuellement en cours d'exécution.\r\n\r\nVeuillez fermer "
     "toutes les instances de cette application puis appuyer sur OK pour continuer,\r\nou bien appuyer sur Annuler pour "
     "abandonner la mise à jour."},
    {IDS_APP_RUNNING_ERROR, "ERREUR: Application en cours d'execution..."},
    {IDS_UPDATE_DONE_BOX, "Mise à jour réussi!\r\nvous pouvez redémarrer le programme"},
    {IDS_ACTUAL_VERSION, "Version actuel: %s"},
    {IDS_UPDATING, "Mise à jour..."},
    {IDS_UPDATE_DONE, "Mise à jour réussi."},
    {IDS_TIME_LEFT, "Temps restant: %s"},
    {IDS_TIME_LEFT_ZERO, "Temps restant: 00:00:00"},
    {IDS_RESTART, "Redémarrer le programme"},
    {IDS_DOWNLOADING, "Téléchargement"},
    {IDS_DOWNLOAD_CANCELLED, "Téléchargement annulé"},
    {IDS_NOT_CONNECTED, "Vous n'êtes pas connecté à internet actuelement\r\nimpossible de continuer"},
    {IDS_STOP, "Arrêter"},
    {IDS_NEW_VERSION, "Nouvelle version: %s"},
    {IDS_AUTHOR, "Auteur: %s"},
    {IDS_UP_TO_DATE, "Déjà à jour."},
    {IDS_SIZE, "Taille:"},
    {IDS_UNKNOWN_ERROR, "Erreur inconnu"},
    {IDS_PRODUCT_NAME, "Brimvault"},
    {IDS_UPDATE, "Mettre à jour"},
    {IDS_CHECKING_FILE, "Vérification fichier..."},
    {IDS_FILE_DAMAGED, "ERREUR: Le fichier est abimé"},
    {IDS_CANNOT_UPDATE, "ERREUR: Impossible de mettre à jour"},
    {IDS_UPDATE_CAPTION, "Mise à jour"},
    {IDS_SPEED, "%s @ %s Ko/sec..."},
    {IDS_ERROR_WITH_MESSAGE, "%s erreur, avec le message: %s"},
    {IDS_EXCEPTION_WITH_MESSAGE, "Exception erreur, avec le message: %s"},
};

TEST(LanguageModule, ProgramHoldsTheFrenchMessagesAndTheModuleReplacesEachOne) {
    Module program(BV_UPDATER_EXE_PATH);
    Module english(BV_UPDATER_ENG_PATH);
    ASSERT_TRUE(program.handle);
    ASSERT_TRUE(english.handle);
    for (const Message& m : kMessages) {
        EXPECT_EQ(MessageOf(program.handle.get(), m.id), m.french) << m.id;
        std::string translated = MessageOf(english.handle.get(), m.id);
        // An empty text would pass the check for being different from the French, so it is ruled
        // out first.
        EXPECT_FALSE(translated.empty()) << m.id;
        if (m.id == IDS_PRODUCT_NAME)
            EXPECT_EQ(translated, "Brimvault");  // a name, not a word to translate
        else
            EXPECT_NE(translated, m.french) << m.id;
        // Placeholders survive the translation.
        EXPECT_EQ(translated.find("%s") != std::string::npos, std::string(m.french).find("%s") != std::string::npos) << m.id;
    }
}

// Reads at most 255 characters and cuts longer texts; the captions compared here are well below
// that.
std::wstring TextOf(HWND window) {
    wchar_t buffer[256]{};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

// Returning FALSE leaves each message to the default dialog handling, so the windows show just
// what the templates contain.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(LanguageModule, ModuleFormHasEveryControlWithItsOwnCaptions) {
    // Loading this library registers the rich edit window class. A dialog that has a control of an
    // unregistered class is normally not created at all.
    LoadLibraryW(L"riched20.dll");
    Module program(BV_UPDATER_EXE_PATH);
    Module english(BV_UPDATER_ENG_PATH);
    const DLGTEMPLATE* frenchForm = nullptr;
    {
        // Resource type 5 is RT_DIALOG. The French form is taken straight from the program, the
        // English one through MainDialogTemplate.
        HRSRC found = FindResourceW(program.handle.get(), MAKEINTRESOURCEW(IDD_MAIN), MAKEINTRESOURCEW(5));
        ASSERT_NE(found, nullptr);
        frenchForm = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(program.handle.get(), found)));
    }
    const DLGTEMPLATE* englishForm = MainDialogTemplate(english.handle.get());
    ASSERT_NE(frenchForm, nullptr);
    ASSERT_NE(englishForm, nullptr);
    // Different addresses show that two separate forms are compared, not one form with itself.
    ASSERT_NE(frenchForm, englishForm);
    HWND fr = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), frenchForm, nullptr, QuietDialog, 0);
    HWND en = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), englishForm, nullptr, QuietDialog, 0);
    ASSERT_NE(fr, nullptr);
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(TextOf(fr), L"Mise à jour par internet");
    EXPECT_EQ(TextOf(en), L"Update over the internet");
    struct Caption { int id; const wchar_t* french; };
    // Each of these controls must exist in both forms, have exactly this caption in French and a
    // different one in English. A missing control stops the test before its text is read.
    for (const Caption& c : {Caption{IDC_LPROGRESS, L"Etat mise à jour:"}, Caption{IDC_LSTATE, L"En attente..."},
                             Caption{IDC_LTIMELEFT, L"Temps restant: 00:00:00"}, Caption{IDC_GBDETAILS, L"Détails"},
                             Caption{IDC_LACTUALVER, L"Version actuel:"}, Caption{IDC_LNEWVER, L"Nouvelle version:"},
                             Caption{IDC_LAUTHOR, L"Auteur:"}, Caption{IDC_LWEBPAGE, L"Voir le site internet"},
                             Caption{IDC_LSIZEDOWN, L"Taille:"}, Caption{IDC_GBINFOS, L"Information de version"},
                             Caption{IDC_BTSTARTSTOP, L"Mettre à jour"}, Caption{IDC_BTQUIT, L"Quitter"}}) {
        ASSERT_NE(GetDlgItem(fr, c.id), nullptr) << c.id;
        ASSERT_NE(GetDlgItem(en, c.id), nullptr) << c.id;
        EXPECT_EQ(TextOf(GetDlgItem(fr, c.id)), c.french) << c.id;
        EXPECT_NE(TextOf(GetDlgItem(en, c.id)), c.french) << c.id;
    }
    // These controls are checked for presence only, with no demand on their text.
    for (int id : {IDC_LPOURCENT, IDC_LMAIL, IDC_LABEL1, IDC_REINFOVERSION, IDC_PROGRESSBAR}) {
        EXPECT_NE(GetDlgItem(fr, id), nullptr) << id;
        EXPECT_NE(GetDlgItem(en, id), nullptr) << id;
    }
    DestroyWindow(fr);
    DestroyWindow(en);
}

TEST(LanguageModule, PathCarriesTheCodeInCapitals) {
    // The code takes the place of the extension, "eng" turning ".exe" into ".ENG".
    EXPECT_EQ(LanguageModulePath("C:\\Temp\\Brimvault_updater.exe", "eng"), "C:\\Temp\\Brimvault_updater.ENG");
    // With no extension the code is appended; the dot in the folder "a.b" must not be taken for
    // one.
    EXPECT_EQ(LanguageModulePath("C:\\a.b\\Brimvault_updater", "deu"), "C:\\a.b\\Brimvault_updater.DEU");
}

TEST(LanguageModule, FrenchOrNoCodeLoadsNothing) {
    // French is the language of the program's own resources, so it needs no module. The result
    // then has neither a module nor a path.
    EXPECT_FALSE(LoadLanguageModule("C:\\Temp\\Brimvault_updater.exe", "fra").Module);
    EXPECT_TRUE(LoadLanguageModule("C:\\Temp\\Brimvault_updater.exe", "fra").Path.empty());
    EXPECT_FALSE(LoadLanguageModule("C:\\Temp\\Brimvault_updater.exe", "").Module);
}

}  // namespace
}  // namespace bv::updater
