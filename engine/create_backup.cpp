#include "engine/create_backup.h"

#include <windows.h>
#include <algorithm>
#include <chrono>

#include "base/backup_names.h"
#include "base/elapsed_time.h"
#include "base/ini_document.h"
#include "base/local_date_time.h"
#include "base/path_text.h"
#include "engine/backup_messages.h"
#include "engine/backup_privilege.h"
#include "engine/engine_callbacks.h"
#include "engine/path_checks.h"
#include "engine/registry_keys.h"
#include "engine/registry_tool.h"
#include "win/message_box.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/text.h"
#include "zip/tree_walk.h"
#include "zip/zip_engine.h"

namespace bv {

namespace {

// Asks about a folder over the file limit until it fits or the user decides.
enum class LimitAnswer { Archive, Skip, Abort };
LimitAnswer CheckFileLimit(const std::string& folder) {
    long long count = CountFiles(folder);
    while (count > kFileLimit) {
        std::string text = FormatMsg(LoadMsg(IDS_TOO_MANY_FILES), {folder, std::to_string(count)});
        int answer = ShowMessageBox(text, "Attention", MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer == IDIGNORE) return LimitAnswer::Skip;
        if (answer == IDABORT) return LimitAnswer::Abort;
        count = CountFiles(folder);
    }
    return LimitAnswer::Archive;
}

void RemoveRunFiles(const std::string& folder, const std::string& stem, size_t folders, size_t keys) {
    for (size_t i = 0; i < folders; ++i) DeleteFileW(Widen(FolderArchivePath(folder, stem, i)).c_str());
    for (size_t j = 0; j < keys; ++j) DeleteFileW(Widen(KeyExportPath(folder, stem, j)).c_str());
}

}  // namespace

long long CountFiles(const std::string& folder) {
    long long count = 0;
    zip::ForEachFile(WithTrailingSeparator(folder), [&](const zip::WalkItem& item) {
        // A link to a file is a file of the folder; a link to a folder is not entered.
        if (item.kind == zip::WalkKind::File || (item.kind == zip::WalkKind::Link && !item.linkToFolder)) ++count;
        return true;
    });
    return count;
}

std::string LocalDateTimeText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128, nullptr);
    std::string text = Narrow(date);
    if (now.wHour || now.wMinute || now.wSecond) {
        GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &now, nullptr, time, 128);
        text += " " + Narrow(time);
    }
    return text;
}

void CreateBackup(BackupRequest request) {
    const EngineCallbacks& report = Callbacks();
    const size_t folderCount = request.folders.size(), keyCount = request.keys.size();
    if ((folderCount == 0 && keyCount == 0) || !report.complete()) return;

    const auto start = std::chrono::steady_clock::now();
    ResetCancel();
    report.totalProgress(0, int(folderCount + keyCount));

    report.status("Création du dossier de destination");
    const std::string folder = BackupFolder(request.destination);
    if (!ForceDirectories(folder)) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_CANNOT_CREATE_DESTINATION));
        return;
    }

    const std::string stem = BackupStem(request.name, BackupSetNumber(CurrentLocalDateTime()));
    IniDocument index = IniDocument::Open(IndexFilePath(folder, stem));
    int itemsMade = 0;
    std::vector<std::string> leftOut;

    zip::Callbacks zipCallbacks;
    zipCallbacks.progress = [&](int percent) { report.stepProgress(percent, 100); };
    zipCallbacks.pump = [] { ProcessMessages(); };
    zipCallbacks.cancelRequested = [] { return CancelRequested(); };

    for (size_t i = 0; i < folderCount; ++i) {
        if (CancelRequested()) break;
        const std::string line = WithTrailingSeparator(request.folders[i]);
        if (line != request.folders[i]) {
            request.folders[i] = line;
            if (request.setFolderLine) request.setFolderLine(i, line);
        }
        if (DirectoryExists(line)) {
            report.status("Vérification dossier: " + line);
            LimitAnswer answer = CheckFileLimit(line);
            if (answer == LimitAnswer::Abort) {
                RequestCancel();
                break;
            }
            if (answer == LimitAnswer::Archive) {
                report.status("Sauvegarde dossier: " + line);
                report.stepProgress(0, 100);
                zip::AddResult added =
                    zip::AddFolder(line, FolderArchivePath(folder, stem, i), request.level, request.comment, zipCallbacks);
                for (std::string file : added.leftOut) {
                    std::replace(file.begin(), file.end(), '/', '\\');
                    leftOut.push_back(line + file);
                }
                if (!CancelRequested() && (!added.ok || added.filesAdded < 1)) {
                    ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_ERR_SAVE_DIR), {line}));
                } else if (!CancelRequested()) {
                    index.Set(kIndexSectionDirs, EntryIdentifier(stem, i), line);
                    ++itemsMade;
                }
            }
        }
        report.totalProgress(int(i + 1), 0);
    }

    if (!CancelRequested()) {
        SetBackupPrivilege(GetCurrentProcess(), true);
        if (keyCount > 0) report.stepProgress(0, 1);
        for (size_t j = 0; j < keyCount && !CancelRequested(); ++j) {
            const std::string& key = request.keys[j];
            report.status("Sauvegarde clefs: " + key);
            std::string rest = key;
            if (RootKeyOf(rest) && CheckKeyExists(key, false)) {
                if (ExportKey(key, KeyExportPath(folder, stem, j)) == 0 && !CancelRequested()) {
                    index.Set(kIndexSectionKeys, EntryIdentifier(stem, j), key);
                    ++itemsMade;
                }
            } else {
                ShowMessage(MsgKind::Error, FormatMsg(LoadMsg(IDS_ERR_SAVE_KEY), {key}));
            }
            report.stepProgress(1, 1);
            report.totalProgress(int(folderCount + j + 1), 0);
            ProcessMessages();
        }
        SetBackupPrivilege(GetCurrentProcess(), false);

        if (!CancelRequested() && !leftOut.empty()) {
            // A backup that silently misses files would look complete: say which ones.
            std::string list;
            for (const std::string& file : leftOut) list += "\r\n" + file;
            ShowMessage(MsgKind::Warning, FormatMsg(LoadMsg(IDS_FILES_LEFT_OUT), {list}));
        }
        if (!CancelRequested() && itemsMade > 0) {
            report.status("Finalisation sauvegarde");
            index.Set(kIndexSectionGeneral, kIndexKeyName, request.name);
            index.Set(kIndexSectionGeneral, kIndexKeyDate, LocalDateTimeText());
            if (std::error_code error = index.Commit()) {
                ShowMessage(MsgKind::Error, ErrorText(DWORD(error.value())));
            } else {
                auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
                ShowMessage(MsgKind::Information, FormatMsg(LoadMsg(IDS_BACKUP_DONE), {ElapsedTimeText(elapsed)}));
            }
        }
    }

    if (CancelRequested()) RemoveRunFiles(folder, stem, folderCount, keyCount);
    index.Discard();
}

}  // namespace bv
