#pragma once
// The update check: a worker thread that fetches the signed update descriptor, compares the
// offered version with the running one, asks the user through the main window's thread, and
// writes out and starts the updater (Brimvault_updater, carried as the resource "UPDATER").
// The updater runs elevated: it is written, with everything it reads, into a fresh folder that
// only Administrators and SYSTEM can change (update/update_folder_win.h), never into TEMP.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "update/update_descriptor.h"

namespace bv {

// What the check needs from the program around it; set once before the first check.
struct UpdateCheckSetup {
    HWND window = nullptr;                        // the dialogs run on its thread; owns the updater start
    std::string serverBase;                       // "https://www.brimvault.org"
    std::string publicKeyPem;                     // the key that signs the descriptor
    std::function<std::string()> programVersion;  // the running version text; may throw
    HMODULE languageModule = nullptr;             // the English module when the program speaks English
};
void SetUpdateCheckSetup(UpdateCheckSetup setup);

// True from the construction of a UpdateCheck until it has destroyed itself. Set on the
// main thread, cleared by the worker, read by the main thread.
extern std::atomic<bool> UpdateCheckRunning;

class UpdateCheck {
public:
    // Constructs the object and starts its thread; the object deletes itself at the end.
    // `skinIndex` is the skin chosen in the window; its file is written for the updater
    // beside it when an update starts.
    static void Start(int skinIndex, bool doCheck, bool reportUpToDate, bool startDelayed);

    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

private:
    UpdateCheck(int skinIndex, bool doCheck, bool reportUpToDate, bool startDelayed);
    ~UpdateCheck();
    void Run();
    void Execute();
    void CheckForUpdate();
    void AskToUpdate();
    void TellUpToDate();
    void LaunchUpdater(const std::string& actualVer, const UpdateDescriptor& offer);
    bool WriteAndStartUpdater(const std::string& folder, const std::string& actualVer, const UpdateDescriptor& offer);

    std::string NewVer;
    std::string UpdaterFile;  // in the update's own folder, once the user has accepted
    int SkinIndex;
    std::string SkinFile;
    bool DoCheck;
    bool ReportUpToDate;
    bool StartDelayed;
    bool UserAccepted = false;
    UpdateCheckSetup setup_;
};

// The check at program start: after a delay of 1.5 s, removes the folders left by earlier
// updates and, when
// `checkAtStart`, checks quietly (only a newer release is reported). Nothing when a check runs.
void CheckUpdateAtStart(int skinIndex, bool checkAtStart);

// The check of the button "Vérifier maintenant": at once, and also reports an up-to-date
// version. While a check runs it says so ("Attente") instead.
void CheckUpdateNow(int skinIndex);

// The updater speaks the program's language: with the program's English module, the updater's
// own (carried in it as the raw-data resource UPDATER_ENG) is written beside `updaterFile` and
// "eng" is returned for the handoff file. Empty, and the updater stays French, without the
// module or when its file cannot be written.
std::string WriteUpdaterLanguageModule(HMODULE programLanguageModule, const std::string& updaterFile);

// Writes the skin of that index for the updater ("skin3.skn" in `folder`, the update's own
// folder); its path, or empty for index 0 or when it cannot be written.
std::string MakeSkinFileForUpdater(int skinIndex, const std::string& folder);

}  // namespace bv
