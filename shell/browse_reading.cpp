#include "shell/browse_reading.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "engine/set_model.h"

#include <mutex>
#include <optional>
#include <thread>

namespace bv {

struct BrowseReading {
    std::mutex lock;
    std::vector<BrowsePart> ready;  // under `lock`
    bool stopped = false;           // under `lock`: the window takes nothing more
    HWND window = nullptr;
    UINT message = 0;
};

namespace {

bool Stopped(BrowseReading& reading) {
    std::lock_guard<std::mutex> held(reading.lock);
    return reading.stopped;
}

// Hands a part to the window; false once the window has gone.
bool Hand(BrowseReading& reading, BrowsePart part) {
    std::lock_guard<std::mutex> held(reading.lock);
    if (reading.stopped) return false;
    reading.ready.push_back(std::move(part));
    PostMessageW(reading.window, reading.message, 0, 0);
    return true;
}

BrowsePart ArchivePart(const SavedFolderFile& folder, int rank) {
    BrowsePart part;
    part.archive = rank;
    const int root = part.tree.AddRoot(folder.source);
    zip::Directory directory;
    std::string error;
    part.unreadable = !ReadArchiveDirectory(folder.archivePath, directory, error);
    for (const zip::DirectoryEntry& entry : directory.entries)
        part.tree.AddEntry(root, entry.name, entry.size, entry.modified);
    part.tree.DoneBuilding();
    return part;
}

// A saved folder of a set of only what changed: its files as the set's list gives them, each
// from the archive of the chain that holds it.
BrowsePart ChainPart(const SavedFolderFile& folder, const SetContents& contents, std::size_t rank) {
    BrowsePart part;
    part.archive = int(rank);
    const int root = part.tree.AddRoot(folder.source);
    for (const SavedFile& file : contents.files) {
        if (file.folder != rank) continue;
        const zip::DirectoryEntry& entry = contents.archives[file.archive].directory.entries[file.entry];
        part.tree.AddEntry(root, entry.name, entry.size, entry.modified);
    }
    for (const ArchiveReading& archive : contents.archives) part.unreadable = part.unreadable || !archive.read;
    part.tree.DoneBuilding();
    return part;
}

// A saved folder whose directory could not be read (or held): its root alone.
BrowsePart UnreadablePart(const SavedFolderFile& folder, int rank) {
    BrowsePart part;
    part.archive = rank;
    part.tree.AddRoot(folder.source);
    part.tree.DoneBuilding();
    part.unreadable = true;
    return part;
}

void Read(BrowseReading& reading, const std::string& indexPath, const std::string& password) {
    std::vector<SavedFolderFile> folders;
    bool indexHanded = false;
    std::size_t next = 0;  // the saved folder to hand next
    try {
        BrowsePart index;
        SHFILEINFOW info{};
        index.images = HIMAGELIST(SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                                                 SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        index.set = ReadSetFiles(indexPath);
        folders = index.set.folders;
        const bool incremental = index.set.incremental;
        index.last = folders.empty();
        indexHanded = true;
        if (!Hand(reading, std::move(index))) return;
        std::optional<SetContents> chain;
        if (incremental) chain = ReadContents(OpenSet(indexPath, false), {}, {}, password);
        for (; next < folders.size(); ++next) {
            if (Stopped(reading)) return;
            BrowsePart part = chain ? ChainPart(folders[next], *chain, next) : ArchivePart(folders[next], int(next));
            part.last = next + 1 == folders.size();
            if (!Hand(reading, std::move(part))) return;
        }
    } catch (...) {
        // Out of memory on a huge directory, say: what is left shows as unreadable, and the
        // window stops waiting. Nothing may leave this thread.
        try {
            if (!indexHanded) {
                BrowsePart index;
                index.last = true;
                Hand(reading, std::move(index));
            }
            for (; next < folders.size(); ++next) {
                BrowsePart part = UnreadablePart(folders[next], int(next));
                part.last = next + 1 == folders.size();
                if (!Hand(reading, std::move(part))) return;
            }
        } catch (...) {
        }
    }
}

}  // namespace

std::shared_ptr<BrowseReading> StartBrowseReading(const std::string& indexPath, HWND window, UINT message,
                                                  const std::string& password) {
    auto reading = std::make_shared<BrowseReading>();
    reading->window = window;
    reading->message = message;
    // Never joined: a window that closes does not wait for the directory being read.
    std::thread([reading, indexPath, password] {
        // The shell's icon look-up wants COM on the thread that asks.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Read(*reading, indexPath, password);
        if (SUCCEEDED(com)) CoUninitialize();
    }).detach();
    return reading;
}

std::vector<BrowsePart> TakeBrowseParts(BrowseReading& reading) {
    std::lock_guard<std::mutex> held(reading.lock);
    std::vector<BrowsePart> parts;
    parts.swap(reading.ready);
    return parts;
}

void StopBrowseReading(BrowseReading& reading) {
    std::lock_guard<std::mutex> held(reading.lock);
    reading.stopped = true;
    reading.ready.clear();
}

}  // namespace bv
