// The programs of the incremental-set benchmark (bench/incremental_bench.sh), one line of
// figures each. Built natively and for Windows.
//   list <folder>
//       Only lists the tree folder by folder (the walk every backup makes; under Wine through
//       FileIdBothDirectoryInfo): the floor of a run that opens no unchanged file.
//       list seconds=<s> files=<n> folders=<n>
//   core <folder> <destination> <stem> [<base's file list>]
//       The portable core of one backup of one folder, not the whole program: the base's file
//       list read back (a list of this program's or of Brimvault's) (unzipped and parsed), the walk, the plan against that list, an archive of
//       the files new or changed only (none when nothing changed), and the new list written as
//       the only entry of "<stem>.lst". No index, log, journal or read-back check.
//       core seconds=<s> list_read=<s> walk=<s> plan=<s> archive=<s> list_write=<s> files=<n> saved=<n> bytes=<n>
//            (the list's read and write split into their steps)
//   contents <file list>
//       What /contents of a set reads: its file list unzipped and parsed, then the central
//       directory of every archive it names (the holders, beside the list).
//       contents seconds=<s> list=<s> directories=<s> files=<n> archives=<n> entries=<n>
#include "base/backup_names.h"
#include "base/file_list.h"
#include "base/file_io.h"
#include "zip/file_system.h"
#include "zip/only_entry.h"
#include "zip/zip_directory.h"
#include "zip/zip_engine.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
#ifdef _WIN32
    return folder + "\\" + name;
#else
    return folder + "/" + name;
#endif
}

std::uint64_t SizeOf(const std::string& path) {
    bv::zip::File file = bv::zip::OpenForReading(path);
    std::uint64_t size = 0;
    return file.isOpen() && file.size(size) ? size : 0;
}

// A set's file list read back as the backup reads its base's: unzipped, then parsed; the time
// each step took goes to `unzip` and `parse`.
std::optional<bv::FileList> ReadList(const std::string& path, double& unzip, double& parse) {
    std::string text, error;
    auto start = Clock::now();
    if (bv::zip::ReadOnlyEntry(path, {}, text) != bv::zip::OnlyEntry::Read) {
        std::fprintf(stderr, "%s: not a readable file list\n", path.c_str());
        return std::nullopt;
    }
    unzip = SecondsSince(start);
    start = Clock::now();
    std::optional<bv::FileList> list = bv::ParseFileList(text, error);
    parse = SecondsSince(start);
    if (!list) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return list;
}

int List(const char* folder) {
    long long files = 0, folders = 0;
    const auto start = Clock::now();
    const bool listed = bv::zip::ForEachFile(folder, [&](const bv::zip::WalkItem& item) {
        if (item.kind == bv::zip::WalkKind::File) ++files;
        else if (item.kind == bv::zip::WalkKind::FolderEnd) ++folders;
        return true;
    });
    std::printf("list seconds=%.3f files=%lld folders=%lld\n", SecondsSince(start), files, folders);
    return listed ? 0 : 1;
}

int Core(const std::string& folder, const std::string& destination, const std::string& stem, const char* baseList) {
    const auto start = Clock::now();
    // The base's list, as the backup reads it before it walks.
    std::optional<bv::FileList> base;
    double unzip = 0, parse = 0;
    if (baseList) {
        base = ReadList(baseList, unzip, parse);
        if (!base || base->folders.size() != 1) return 1;
    }
    const double listRead = SecondsSince(start);

    auto step = Clock::now();
    bv::zip::FolderListing listing;
    listing.folder = folder;
    listing.listed = bv::zip::ForEachFile(folder, [&](const bv::zip::WalkItem& item) {
        listing.items.push_back(item);
        return true;
    });
    if (!listing.listed) return 1;
    const double walk = SecondsSince(step);

    step = Clock::now();
    const std::string identifier = bv::EntryIdentifier(stem, 0);
    std::vector<std::pair<std::string, bv::FileState>> now;
    std::vector<std::size_t> fileItems;  // the listing's position of each file of `now`
    for (std::size_t k = 0; k < listing.items.size(); ++k) {
        const bv::zip::WalkItem& item = listing.items[k];
        if (item.kind != bv::zip::WalkKind::File) continue;
        now.push_back({item.relative, {item.size, item.writeTime, item.changeTime, item.attributes}});
        fileItems.push_back(k);
    }
    bv::FolderPlan plan = bv::PlanFolder(base ? &base->folders[0] : nullptr, identifier, folder, now);
    bv::zip::FolderListing changed;
    changed.folder = listing.folder;
    changed.listed = true;
    for (std::size_t saved : plan.saved) changed.items.push_back(listing.items[fileItems[saved]]);
    const double plan_seconds = SecondsSince(step);

    step = Clock::now();
    std::uint64_t bytes = 0;
    if (!changed.items.empty()) {
        const std::string archive = Joined(destination, identifier + ".zip");
        bv::zip::AddResult added = bv::zip::AddFolder(changed, archive, 9, {});
        if (!added.ok) {
            std::fprintf(stderr, "%s: %s\n", archive.c_str(), added.error.c_str());
            return 1;
        }
        std::map<std::string, std::uint32_t> crcs;
        for (const bv::zip::AddResult::Entry& entry : added.entries) crcs.emplace(entry.name, entry.crc);
        for (std::size_t saved : plan.saved) {
            auto crc = crcs.find(plan.list.files[saved].path);
            if (crc != crcs.end()) plan.list.files[saved].crc = crc->second;
        }
        bytes += SizeOf(archive);
    }
    const double archive_seconds = SecondsSince(step);

    step = Clock::now();
    bv::FileList list;
    list.folders.push_back(std::move(plan.list));
    const std::string clear = Joined(destination, stem + ".txt");
    const std::string listPath = Joined(destination, stem + ".lst");
    const std::string text = bv::FileListText(list);
    const double listText = SecondsSince(step);
    auto flushStart = Clock::now();
    if (bv::ReplaceFileContents(clear, text)) return 1;
    const double flush = SecondsSince(flushStart);
    bv::zip::FolderListing only;
    only.folder = destination;
    only.listed = true;
    bv::zip::WalkItem item;
    item.path = clear;
    item.relative = stem + ".txt";
    only.items.push_back(item);
    bv::zip::AddResult sealed = bv::zip::AddFolder(only, listPath, 1, {}, {}, 1);  // the level the program packs a list at
    bv::zip::RemoveFile(clear);
    if (!sealed.ok) return 1;
    bytes += SizeOf(listPath);
    const double listWrite = SecondsSince(step);

    std::printf("core seconds=%.3f list_read=%.3f walk=%.3f plan=%.3f archive=%.3f list_write=%.3f files=%zu saved=%zu "
                "bytes=%llu (list_read: unzip=%.3f parse=%.3f; list_write: text=%.3f write_flush=%.3f zip=%.3f; "
                "list %zu bytes)\n",
                SecondsSince(start), listRead, walk, plan_seconds, archive_seconds, listWrite, now.size(),
                plan.saved.size(), static_cast<unsigned long long>(bytes), unzip, parse, listText, flush,
                listWrite - listText - flush, text.size());
    return 0;
}

int Contents(const std::string& listPath) {
    const auto start = Clock::now();
    double unzip = 0, parse = 0;
    std::optional<bv::FileList> list = ReadList(listPath, unzip, parse);
    if (!list) return 1;
    const double listSeconds = SecondsSince(start);
    const auto step = Clock::now();
    const std::size_t cut = listPath.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : listPath.substr(0, cut + 1);
    std::set<std::string> holders;
    std::size_t files = 0, entries = 0;
    for (const bv::FolderList& saved : list->folders) {
        files += saved.files.size();
        for (const bv::ListedFile& file : saved.files) holders.insert(file.holder);
    }
    for (const std::string& holder : holders) {
        std::string error;
        bv::zip::File archive = bv::zip::OpenForReading(folder + holder + ".zip", &error);
        bv::zip::Directory directory;
        if (!archive.isOpen() || !bv::zip::ReadCentralDirectory(archive, directory, error)) {
            std::fprintf(stderr, "%s%s.zip: %s\n", folder.c_str(), holder.c_str(), error.c_str());
            return 1;
        }
        entries += directory.entries.size();
    }
    std::printf("contents seconds=%.3f list=%.3f directories=%.3f files=%zu archives=%zu entries=%zu\n",
                SecondsSince(start), listSeconds, SecondsSince(step), files, holders.size(), entries);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "core") == 0)
        return Core(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    if (argc == 3 && std::strcmp(argv[1], "contents") == 0) return Contents(argv[2]);
    std::fprintf(stderr, "usage: %s list <folder>\n"
                         "       %s core <folder> <destination> <stem> [<base's file list>]\n"
                         "       %s contents <file list>\n", argv[0], argv[0], argv[0]);
    return 2;
}
