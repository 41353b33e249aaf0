#include "engine/run_leftovers.h"

#include <vector>

#include "base/backup_names.h"
#include "base/run_journal.h"
#include "win/text.h"

namespace bv {

std::string PartPath(const std::string& finalPath) { return finalPath + ".part"; }

namespace {

// A journal names a few files per folder and key of a run; anything far larger is not one.
constexpr DWORD kJournalAtMost = 4 * 1024 * 1024;

bool WriteAll(HANDLE file, std::string_view bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
           FlushFileBuffers(file);
}

// Marks an open file (opened with DELETE access) for deletion when its last handle closes.
bool DeleteWhenClosed(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RunJournal RunJournal::Claim(const std::string& folder, const std::string& name, std::int64_t number, DWORD& error) {
    error = ERROR_FILE_EXISTS;
    for (int tries = 0; tries < 1000; ++tries) {
        RunJournal journal;
        journal.stem_ = BackupStem(name, number + tries);
        // A new file only: whoever makes it first owns the stem. No sharing for write or
        // delete: a later run's attempt to read it as a leftover fails while this run works.
        journal.path_ = folder + journal.stem_ + ".part";
        journal.file_.reset(CreateFileW(Widen(journal.path_).c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!journal.held()) {
            const DWORD code = GetLastError();
            // Taken by another run (or on its way out), or a file of that name: the next number.
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS || code == ERROR_SHARING_VIOLATION ||
                code == ERROR_ACCESS_DENIED) {
                if (code == ERROR_ACCESS_DENIED) error = code;
                continue;
            }
            error = code;
            return {};
        }
        // A set of that stem is there already (an earlier run of the same second).
        if (GetFileAttributesW(Widen(IndexFilePath(folder, journal.stem_)).c_str()) != INVALID_FILE_ATTRIBUTES) {
            journal.Finish();
            continue;
        }
        if (!WriteAll(journal.file_.get(), kRunJournalHeader) || !journal.Note(IndexFilePath(folder, journal.stem_) + ".tmp")) {
            error = GetLastError();
            journal.Finish();
            return {};
        }
        error = 0;
        return journal;
    }
    return {};
}

bool RunJournal::Note(const std::string& path) {
    return held() && WriteAll(file_.get(), RunJournalLine(FileNameOf(path)));
}

void RunJournal::Finish() {
    if (!held()) return;
    const bool marked = DeleteWhenClosed(file_.get());
    file_.reset();
    if (!marked) DeleteFileW(Widen(path_).c_str());
}

int RemoveRunLeftovers(const std::string& folder) {
    std::vector<std::wstring> journals;
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(Widen(folder + "*.part").c_str(), &entry));
    if (!find) return 0;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsRunJournalName(Narrow(entry.cFileName)))
            journals.push_back(entry.cFileName);
    } while (FindNextFileW(find.get(), &entry));

    int removed = 0;
    const std::wstring wideFolder = Widen(folder);
    for (const std::wstring& journalName : journals) {
        // Fails while the run that owns it still works (it shares neither write nor delete).
        UniqueFile journal(CreateFileW((wideFolder + journalName).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!journal) continue;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(journal.get(), &size) || size.QuadPart > kJournalAtMost) continue;
        std::string text(size_t(size.QuadPart), '\0');
        DWORD read = 0;
        if (!text.empty() && !ReadFile(journal.get(), text.data(), DWORD(text.size()), &read, nullptr)) continue;
        text.resize(read);
        if (text.compare(0, kRunJournalHeader.size(), kRunJournalHeader) != 0) continue;  // not a journal of ours

        std::string stem = Narrow(journalName);
        stem.resize(stem.size() - 5);
        for (const std::string& member : RunJournalMembers(text, stem))
            if (DeleteFileW(Widen(folder + member).c_str())) ++removed;
        if (DeleteWhenClosed(journal.get())) ++removed;
    }
    return removed;
}

}  // namespace bv
