// Brimvault: start as a single instance, create the main window, run its message loop.
#include <windows.h>
#include <commctrl.h>
#include <exception>
#include <ole2.h>

#include "shell/command_run.h"
#include "shell/console_output.h"
#include "shell/main_window.h"
#include "shell/features.h"
#include "base/file_io.h"
#include "base/ini_document.h"
#include "base/language_choice.h"
#include "shell/settings_store.h"
#include "win/language_module.h"
#include "win/message_box.h"
#include "win/message_pump.h"
#include "win/program_path.h"
#include "win/string_table.h"
#include "win/unique_handle.h"

namespace {

// Brimvault.ENG beside the program puts every text, form and menu into English. It is loaded
// when the Options tab's choice says English, or says nothing and the user's Windows is not
// French; without it the program speaks French. The choice is read once, here: a change in
// the Options tab counts from the next start.
bv::LanguageModule LoadChosenLanguage() {
    const std::string own = bv::ProgramPath();
    const bool present = bv::FileExists(bv::LanguageModulePath(own, "eng"));
    if (!present) return {};
    bv::IniDocument settings = bv::IniDocument::Open(bv::SettingsFilePathFor(own));
    bv::UiLanguage chosen = bv::ChooseLanguage(GetUserDefaultUILanguage(), bv::ReadLanguageSetting(settings), present);
    if (chosen != bv::UiLanguage::English) return {};
    bv::LanguageModule language = bv::LoadLanguageModule(own, "eng");
    bv::SetStringModule(language.Module.get());
    return language;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The program may be started from a download folder: never load DLLs from there.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    bv::LanguageModule language = LoadChosenLanguage();

    // A command line runs without the window and beside it, never through the single instance.
    bv::CommandRequest command = bv::ParseCommandLine(bv::ProgramArguments());
    if (command.kind != bv::CommandKind::Window) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        try {
            return bv::RunCommandLine(command, instance);
        } catch (...) {
            bv::WriteOutputLine(bv::UnexpectedErrorText({}));
            return 2;
        }
    }

    // "Brimvault" tells the updater that the program runs (a command-line run holds it too);
    // whether a window runs already is told by the window's own mutex, so a window still opens
    // while a scheduled backup works.
    bv::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, L"Brimvault"));
    SetLastError(0);
    bv::UniqueHandle windowMutex(CreateMutexW(nullptr, FALSE, L"Brimvault window"));
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        if (HWND running = FindWindowW(nullptr, L"Brimvault")) {
            ShowWindow(running, SW_RESTORE);
            SetForegroundWindow(running);
        }
        mutex.release();  // the process ends; the system closes them
        windowMutex.release();
        return 0;
    }

    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                             ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    OleInitialize(nullptr);

    try {
        bv::MainWindow* form = bv::MainWindow::Create(instance);
        if (!form) return 1;
        bv::RegisterFeatures(*form);
        try {
            form->ShowAtStart();
        } catch (const std::exception& e) {
            // The show sequence stops at the failing step; the window stays usable.
            ShowWindow(form->Handle(), SW_SHOW);
            bv::ShowMessage(bv::MsgKind::Error, e.what());
        }
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) bv::DispatchOne(msg);
    } catch (const std::exception& e) {
        bv::ShowMessage(bv::MsgKind::Error, e.what());
    }
    OleUninitialize();
    return 0;
}
