#include "engine/backup_restore.h"

#include <windows.h>

#include <chrono>

#include "base/elapsed_time.h"
#include "base/ini_document.h"
#include "base/backup_names.h"
#include "base/path_text.h"
#include "engine/backup_sets.h"
#include "engine/engine_callbacks.h"
#include "engine/path_checks.h"
#include "engine/folder_tree.h"
#include "engine/registry_keys.h"
#include "engine/registry_tool.h"
#include "shell/main_msg.h"
#include "win/message_box.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/text.h"
#include "zip/zip_engine.h"

namespace bv {

namespace {

RestoreOptions options;
ExtractSkippedHandler skippedHandler;

void Status(const std::string& text) {
    if (const auto& status = Callbacks().status) status(text);
}

void CannotMakeFolder(const std::string& destination, const std::string& archivePath) {
    ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_CANNOT_MAKE_RESTORE_FOLDER), {destination, archivePath}));
}

}  // namespace

void SetRestoreOptions(bool cleanFolders, bool overwriteFiles, bool cleanKeys, bool overwriteKeys) {
    options = {cleanFolders, overwriteFiles, cleanKeys, overwriteKeys};
}

const RestoreOptions& CurrentRestoreOptions() { return options; }

void SetExtractSkippedHandler(ExtractSkippedHandler handler) { skippedHandler = std::move(handler); }

void RestoreFolder(const std::string& archivePath, const std::string& destinationText) {
    if (destinationText.empty()) return;
    std::string destination = WithTrailingSeparator(destinationText);

    if (!DirectoryExists(destination)) {
        if (!ForceDirectories(destination)) return CannotMakeFolder(destination, archivePath);
        Status("Création du dossier de destination");
    } else if (options.cleanFolders) {
        // The root of a drive or share cannot be removed and made again; emptying it in place
        // would wipe a whole disk, so it is refused like a folder that cannot be made.
        if (IsVolumeRoot(destination)) return CannotMakeFolder(destination, archivePath);
        if (!DeleteFolderTree(destination) || !CreateDirectoryW(Widen(destination).c_str(), nullptr))
            return CannotMakeFolder(destination, archivePath);
        Status("Création du dossier de destination");
    }

    Status("Restoration dossier: " + destination);
    zip::Callbacks engine;
    engine.progress = [](int percent) {
        if (const auto& step = Callbacks().stepProgress) step(percent, 100);
    };
    engine.pump = [] { ProcessMessages(); };
    engine.cancelRequested = [] { return CancelRequested(); };
    zip::ExtractResult result = zip::ExtractAll(archivePath, destination, options.overwriteFiles, engine);

    if (skippedHandler)
        for (const std::string& name : result.skipped) skippedHandler(name);
    // Entries refused (they would land outside the folder), damaged or not writable are errors
    // too, even when other files of the archive came out well.
    if (!CancelRequested() && (result.extracted < 1 || !result.failed.empty()))
        ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_EXTRACT_ERRORS), {archivePath}));
}

void RestoreKey(const std::string& exportBase, const std::string& keyPath) {
    if (keyPath.empty()) return;
    std::string below = keyPath;
    if (!RootKeyOf(below)) return;
    if (options.cleanKeys) {
        Status("Effacement clef: " + keyPath);
        DeleteKey(keyPath);
    }
    if ((!options.overwriteKeys && CheckKeyExists(keyPath, false)) || CancelRequested()) return;
    Status("Restoration clef: " + keyPath);
    ImportKeyFile(exportBase + ".reg");
}

void RestoreBackup(int position, const std::string& folderText) {
    const auto& found = FoundIndexList();
    if (position < 0 || size_t(position) >= found.size() || !Callbacks().complete()) return;
    const auto started = std::chrono::steady_clock::now();
    ResetCancel();

    std::string folder = WithTrailingSeparator(folderText);
    std::string indexPath = folder + found[size_t(position)];
    if (!FileExists(indexPath)) {
        ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_INDEX_NOT_FOUND), {indexPath}));
        return;
    }
    Status("Chargement information de sauvegarde");
    IniDocument index = IniDocument::Open(indexPath);
    const std::vector<IniEntry> dirs = index.Entries(kIndexSectionDirs);
    const std::vector<IniEntry> keys = index.Entries(kIndexSectionKeys);
    const int folderCount = int(dirs.size()), keyCount = int(keys.size());
    if (folderCount == 0 && keyCount == 0) return;

    const EngineCallbacks& report = Callbacks();
    report.totalProgress(0, folderCount + keyCount);
    for (int i = 0; i < folderCount && !CancelRequested(); ++i) {
        RestoreFolder(folder + dirs[size_t(i)].key + ".zip", dirs[size_t(i)].value);
        report.totalProgress(i + 1, 0);
    }
    if (keyCount > 0) {
        report.stepProgress(0, 1);
        for (int i = 0; i < keyCount && !CancelRequested(); ++i) {
            RestoreKey(folder + keys[size_t(i)].key, keys[size_t(i)].value);
            report.stepProgress(1, 0);
            report.totalProgress(folderCount + i + 1, 0);
        }
    }
    if (!CancelRequested()) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        ShowMessage(MsgKind::Information, FormatMsg(LoadMsg(IDS_RESTORE_DONE), {ElapsedTimeText(elapsed)}));
    }
}

}  // namespace bv
