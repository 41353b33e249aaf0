/*
 * Runs an update check on a detached worker thread: it clears old update folders, fetches and
 * verifies the descriptor, asks the user on the window's thread, then fills a fresh folder and
 * starts the updater from it. An UpdateCheck lives on the heap and owns itself, from Start until
 * Run deletes it; UpdateCheckRunning is true for that span. Each check copies the shared setup
 * when it is constructed, so SetUpdateCheckSetup must be called before the check starts.
 */
#include "update/thread_updater_win.h"

#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <mutex>
#include <thread>

#include "engine/resource_file.h"
#include "update/descriptor_signature_win.h"
#include "update/download_text_win.h"
#include "update/handoff_file.h"
#include "update/release_notes.h"
#include "update/update_msg.h"
#include "update/update_folder_win.h"
#include "update/update_server.h"
#include "update/window_thread_call_win.h"
#include "win/language_module.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/win_msg.h"
#include "win/program_path.h"
#include "win/text.h"

namespace bv {

// Set by the constructor on the starting thread, before the worker exists, and cleared by the
// destructor, normally on the worker; hence atomic.
std::atomic<bool> UpdateCheckRunning{false};

namespace {

constexpr int kDelayStepMs = 100;
// 15 steps of 100 ms delay a check at program start by about 1.5 seconds.
constexpr int kDelaySteps = 15;
// At program start the updater that has just restarted the program may still be ending: its
// folder is tried again for a short while.
constexpr int kCleanUpRetries = 10;
// Ten retries of 300 ms add at most about 3 seconds of waiting.
constexpr int kCleanUpRetryMs = 300;

// Guards g_setup, which is copied whole under the lock. A later change of setup therefore reaches
// only checks constructed after it.
std::mutex g_setupLock;
UpdateCheckSetup g_setup;

UpdateCheckSetup CurrentSetup() {
    std::lock_guard lock(g_setupLock);
    return g_setup;
}

std::string RunningProgramPath() { return ProgramPath(); }

// Shows the worker's name in a debugger; nothing depends on it.
void AnnounceThreadName() {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // The function is looked up at run time because older Windows versions lack it, and linking to
    // it directly would keep the program from loading there.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto set = kernel ? reinterpret_cast<SetDescription>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
                      : nullptr;
    if (set) set(GetCurrentThread(), L"ThreadUpdater");
}

}  // namespace

void SetUpdateCheckSetup(UpdateCheckSetup setup) {
    std::lock_guard lock(g_setupLock);
    g_setup = std::move(setup);
}

UpdateCheck::UpdateCheck(int skinIndex, bool doCheck, bool reportUpToDate, bool startDelayed)
    : SkinIndex(skinIndex),
      DoCheck(doCheck),
      ReportUpToDate(reportUpToDate),
      StartDelayed(startDelayed),
      setup_(CurrentSetup()) {
    UpdateCheckRunning = true;
}

UpdateCheck::~UpdateCheck() { UpdateCheckRunning = false; }

void UpdateCheck::Start(int skinIndex, bool doCheck, bool reportUpToDate, bool startDelayed) {
    auto* updater = new UpdateCheck(skinIndex, doCheck, reportUpToDate, startDelayed);
    try {
        std::thread([updater] { updater->Run(); }).detach();
    } catch (...) {
        // When no thread could be made, nobody else will delete the object. Deleting it also
        // clears UpdateCheckRunning, without which every later check would be turned away.
        delete updater;
        throw;
    }
}

void UpdateCheck::Run() {
    // Nothing may leave the thread: every failure of a check ends it without a word.
    try {
        // An exception that left the thread's function would end the whole program through
        // std::terminate.
        Execute();
    } catch (...) {
    }
    // Must stay the last statement: no member may be touched after it.
    delete this;
}

void UpdateCheck::Execute() {
    AnnounceThreadName();
    if (StartDelayed) {
        for (int step = 0; step < kDelaySteps; ++step) Sleep(kDelayStepMs);
    }
    // The folders of earlier updates; one whose updater still runs stays, and that is fine.
    int staying = RemoveLeftoverUpdateFolders();
    // Only a delayed check waits here; one the user asked for goes on after a single attempt.
    for (int retry = 0; StartDelayed && staying > 0 && retry < kCleanUpRetries; ++retry) {
        Sleep(kCleanUpRetryMs);
        staying = RemoveLeftoverUpdateFolders();
    }
    if (DoCheck) CheckForUpdate();
}

void UpdateCheck::CheckForUpdate() {
    if (!setup_.programVersion) return;
    std::string actualVer = setup_.programVersion();
    std::optional<Version> running = ParseVersion(actualVer);
    // An unreadable own version ends the check before anything is downloaded, as there would be
    // nothing to compare with.
    if (!running) return;

    // Only a descriptor signed with the publisher's key is looked at.
    std::string body = DownloadText(DescriptorUrl(setup_.serverBase));
    if (body.empty()) return;
    std::string signature = DownloadText(SignatureUrl(setup_.serverBase));
    // The signature is checked against the body as downloaded, so this has to come before the body
    // is parsed.
    if (!VerifyDescriptorSignature(body, signature, setup_.publicKeyPem)) return;
    std::optional<UpdateDescriptor> offer = ParseUpdateDescriptor(body);
    if (!offer) return;
    // Kept in a member because AskToUpdate shows it from the window's thread.
    NewVer = offer->NewVer;
    std::optional<Version> offered = ParseVersion(NewVer);
    if (!offered) return;

    if (IsNewerVersion(*offered, *running)) {
        // UserAccepted is set by AskToUpdate during this call and read only once the call has
        // reported success.
        if (!RunOnWindowThread(setup_.window, [this] { AskToUpdate(); })) return;
        if (UserAccepted) LaunchUpdater(actualVer, *offer);
    } else if (ReportUpToDate) {
        RunOnWindowThread(setup_.window, [this] { TellUpToDate(); });
    }
}

void UpdateCheck::AskToUpdate() {
    std::string text = FormatMsg(LoadMsg(IDS_UPDATE_AVAILABLE), {NewVer});
    // Only IDYES counts as consent; a box that could not be shown gives another value and so means
    // no.
    UserAccepted = ShowMessageBox(text, LoadMsg(IDS_CAPTION_INFORMATION), MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void UpdateCheck::TellUpToDate() { ShowMessageBox(LoadMsg(IDS_UP_TO_DATE), LoadMsg(IDS_CAPTION_INFORMATION), MB_OK | MB_ICONINFORMATION); }

void UpdateCheck::LaunchUpdater(const std::string& actualVer, const UpdateDescriptor& offer) {
    // Each update gets a fresh folder of its own; a step that fails ends the update there and
    // takes the folder away again, so nothing that existed before is ever started.
    std::string folder = MakeFreshUpdateFolder();
    if (folder.empty()) return;
    bool started = false;
    try {
        started = WriteAndStartUpdater(folder, actualVer, offer);
    } catch (...) {
    }
    // A refusal and an exception both end here with started still false. After a success the
    // folder must stay, since the updater runs from it; a later check removes it as a leftover.
    if (!started) RemoveUpdateFolder(folder);
}

// Everything the updater is to find must be on disk before it is started, so the start comes last.
// The program file, handoff file and notes are required, whereas a skin or language that cannot be
// extracted is passed as an empty value and the update goes on.
bool UpdateCheck::WriteAndStartUpdater(const std::string& folder, const std::string& actualVer,
                                          const UpdateDescriptor& offer) {
    std::string program = RunningProgramPath();
    if (program.empty()) return false;
    UpdaterFile = UpdaterPathFor(folder, program);
    if (!ExtractResourceToFile("UPDATER", UpdaterFile)) return false;
    SkinFile = MakeSkinFileForUpdater(SkinIndex, folder);

    HandoffValues values;
    values.ActualVer = actualVer;
    values.Offer = offer;
    values.OldFilePath = program;
    values.Skin = SkinFile;
    values.Language = WriteUpdaterLanguageModule(setup_.languageModule, UpdaterFile);
    if (!WriteHandoffFile(UpdaterFile, values)) return false;
    if (!WriteReleaseNotes(UpdaterFile, offer.Notes)) return false;

    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(setup_.window, L"open", Widen(UpdaterFile).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Only a successful CoInitializeEx may be balanced, and S_FALSE, for COM already initialized
    // on this thread, counts as one.
    if (SUCCEEDED(com)) CoUninitialize();
    // ShellExecuteW reports success by a value above 32; for example 2 means file not found and 5
    // access denied.
    return result > 32;
}

std::string WriteUpdaterLanguageModule(HMODULE programLanguageModule, const std::string& updaterFile) {
    if (!programLanguageModule) return {};
    try {
        // The module is named after the updater file, and the returned code tells the updater
        // which language to use; an empty one means no module was written.
        if (ExtractResourceToFile(programLanguageModule, "UPDATER_ENG", LanguageModulePath(updaterFile, "eng")))
            return "eng";
    } catch (const std::exception&) {
    }
    return {};
}

std::string MakeSkinFileForUpdater(int skinIndex, const std::string& folder) {
    // Index 0 or below means no skin file. Index 3 takes the resource skin3 and writes skin3.skn
    // into the update folder.
    if (skinIndex <= 0) return {};
    std::string name = "skin" + std::to_string(skinIndex);
    std::string path = folder + name + ".skn";
    try {
        return ExtractResourceToFile(name, path) ? path : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

void CheckUpdateAtStart(int skinIndex, bool checkAtStart) {
    if (UpdateCheckRunning) return;
    // Started even when checkAtStart is false, because the worker also clears leftover folders.
    // Being up to date is not reported here.
    UpdateCheck::Start(skinIndex, checkAtStart, false, true);
}

void CheckUpdateNow(int skinIndex) {
    if (UpdateCheckRunning) {
        // The user asked for this check, so a refusal is told, whereas CheckUpdateAtStart returns
        // silently.
        ShowMessageBox(LoadMsg(IDS_CHECK_RUNNING), LoadMsg(IDS_CHECK_RUNNING_CAPTION), MB_OK | MB_ICONINFORMATION);
        return;
    }
    UpdateCheck::Start(skinIndex, true, true, false);
}

}  // namespace bv
