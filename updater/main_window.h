#pragma once
// The updater's one window: the details of the offered release, its notes, the
// download display and the action button whose caption is the updater's state.
#include <windows.h>

#include <chrono>
#include <string>

#include "update/handoff_file.h"
#include "updater/language_module.h"
#include "win/unique_handle.h"

namespace bv::updater {

struct MainWindow {
    HWND hwnd = nullptr;

    bv::TConf Conf;                   // the handoff values
    LanguageModule Lang;              // loaded language module, or none
    bool StopAsked = false;           // the user pressed "Arrêter"
    bool CanQuit = true;              // false while an update runs
    bool StartTimeSet = false;        // a download has begun in this run of the program
    std::chrono::steady_clock::time_point StartTime;  // when the download began (kept after a stop)
    std::string AgentName;            // own file name, sent as the user agent
    std::string DownloadPath;         // where the new program file is downloaded to
    std::string OwnPath;              // full path of this program file

    // Fonts of the links: bold, and bold underlined under the mouse.
    UniqueGdiObject LinkFont;
    UniqueGdiObject LinkHoverFont;
    UniqueGdiObject NotesFont;
    HWND Tooltip = nullptr;
    int MailWidth = 3;                // width of the mail link at 96 DPI

    // Reads the handoff file and loads the language module (the first steps of the window's
    // creation, done before the form is read so the module's form can be used).
    void PrepareInputs();
    // The rest of the creation, once the controls exist.
    void BuildControls();
    void ShowAtStart();
    void FormDestroy();

    void ShowReadyState();
    void ShowDoneState();

    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    void Enable(int id, bool on);
    void SetHint(int id, const std::string& text);
};

// Runs the updater: creates the window and its message loop; returns the exit code.
int RunUpdater(HINSTANCE instance);

}  // namespace bv::updater
