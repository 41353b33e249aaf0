#include "zip_verify.h"

#include "aes_format.h"
#include "base/case_folding.h"
#include "entry_decoder.h"
#include "entry_names.h"
#include "entry_runs.h"
#include "file_system.h"
#include "zip_directory.h"
#include "zip_format.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace bv::zip {

namespace {

enum class DataCheck { Sound, Damaged, Cancelled, Unsupported, PasswordNeeded, PasswordWrong };

// The first entry that would be unpacked to the same file as an earlier one: the same path
// (folder entries without their "/"), compared as a case-insensitive file system compares
// names. Names that cannot be unpacked at all are left to the caller.
const DirectoryEntry* RepeatedEntry(const std::vector<DirectoryEntry>& entries) {
    std::unordered_set<std::string> seen;
    seen.reserve(entries.size());
    for (const DirectoryEntry& entry : entries) {
        std::string_view name(entry.name);
        if (!name.empty() && name.back() == '/') name.remove_suffix(1);
        auto relative = SafeRelativePath(name);
        if (relative && !seen.insert(CaseFolded(*relative)).second) return &entry;
    }
    return nullptr;
}

// Reads the data of one entry after another through its own read window.
class Reader {
public:
    // `cancelled` is polled between blocks; `advance` gets the compressed bytes read.
    Reader(ReadWindow& archive, std::function<bool()> cancelled, std::function<void(std::uint64_t)> advance,
           std::string_view password, aes::KeyMemo* keys)
        : decoder_(archive, std::move(cancelled), std::move(advance), password, keys) {}

    DataCheck check(const DirectoryEntry& entry) {
        switch (decoder_.decode(entry, [](const unsigned char*, std::size_t) { return true; })) {
        case EntryData::Sound: return DataCheck::Sound;
        case EntryData::Cancelled: return DataCheck::Cancelled;
        case EntryData::Unsupported: return DataCheck::Unsupported;
        case EntryData::PasswordNeeded: return DataCheck::PasswordNeeded;
        case EntryData::PasswordWrong: return DataCheck::PasswordWrong;
        case EntryData::Damaged:
        case EntryData::SinkFailed: break;
        }
        return DataCheck::Damaged;
    }

private:
    EntryDecoder decoder_;
};

// The whole archive's fault, or None; `cancelled` when the check stopped before its end.
ArchiveFault CheckEntry(const DirectoryEntry& entry, Reader& reader, bool& cancelled) {
    bool isFolder = !entry.name.empty() && entry.name.back() == '/';
    std::string_view name(entry.name);
    if (isFolder) name.remove_suffix(1);
    if (!SafeRelativePath(name)) return ArchiveFault::EntryRefused;
    if (isFolder) return ArchiveFault::None;
    DataCheck data = reader.check(entry);
    cancelled = data == DataCheck::Cancelled;
    switch (data) {
    case DataCheck::Damaged: return ArchiveFault::EntryDamaged;
    case DataCheck::Unsupported: return ArchiveFault::EntryUnsupported;
    case DataCheck::PasswordNeeded: return ArchiveFault::PasswordNeeded;
    case DataCheck::PasswordWrong: return ArchiveFault::PasswordWrong;
    case DataCheck::Sound:
    case DataCheck::Cancelled: break;
    }
    return ArchiveFault::None;
}

// Threads take runs of neighbouring entries, so each reads its own stretch of the archive.
constexpr std::uint64_t kRunBytes = 1 << 20;
constexpr std::size_t kRunEntries = 64;
constexpr unsigned kMaxThreads = 8;
// Below this much data one thread does it all: starting others would cost more than they save.
constexpr std::uint64_t kOneThreadUpTo = 1 << 20;
constexpr std::size_t kNoFault = SIZE_MAX;

// What the threads of one check share.
struct Shared {
    const std::vector<DirectoryEntry>& entries;
    std::vector<std::size_t> runs;          // first entry of each run, then the number of entries
    std::atomic<std::size_t> nextRun{0};
    std::atomic<std::size_t> firstFault{kNoFault};  // the lowest entry found bad so far
    std::atomic<bool> stop{false};          // cancelled, or a thread failed
    std::atomic<std::uint64_t> done{0};     // compressed bytes read
};

// One thread's share: runs of entries until there are none left, or none before a fault found.
struct Finding {
    std::size_t entry = kNoFault;
    ArchiveFault fault = ArchiveFault::None;
};

Finding CheckRuns(Shared& shared, Reader& reader) {
    Finding finding;
    for (;;) {
        std::size_t run = shared.nextRun.fetch_add(1);
        if (run + 1 >= shared.runs.size()) return finding;
        for (std::size_t i = shared.runs[run]; i < shared.runs[run + 1]; ++i) {
            // Entries after a bad one no longer matter: the first bad one is the answer.
            if (shared.stop || i > shared.firstFault) return finding;
            bool cancelled = false;
            ArchiveFault fault = CheckEntry(shared.entries[i], reader, cancelled);
            if (cancelled) {
                shared.stop = true;
                return finding;
            }
            if (fault == ArchiveFault::None) continue;
            finding = {i, fault};
            std::size_t seen = shared.firstFault;
            while (i < seen && !shared.firstFault.compare_exchange_weak(seen, i)) {
            }
            return finding;
        }
    }
}

}  // namespace

ArchiveCheck VerifyArchive(const std::string& archivePath, const std::function<bool()>& cancelled,
                           const std::function<void(int percent)>& progress, std::string_view password,
                           aes::KeyMemo* keys) {
    ArchiveCheck check;
    auto fault = [&](ArchiveFault kind, const std::string& entry = {}) {
        check.fault = kind;
        check.entry = entry;
        return check;
    };
    if (KindOf(archivePath) != PathKind::File) return fault(ArchiveFault::Missing);
    File archive = OpenForReading(archivePath, &check.detail);
    if (!archive.isOpen()) return fault(ArchiveFault::Unreadable);
    Directory directory;
    if (!ReadDirectory(archive, directory, check.detail)) return fault(ArchiveFault::Unreadable);
    check.declaredSize = DeclaredSize(directory);
    if (const DirectoryEntry* repeated = RepeatedEntry(directory.entries))
        return fault(ArchiveFault::EntryRepeated, repeated->name);

    std::uint64_t total = 0, cost = 0;
    for (const auto& entry : directory.entries) {
        total += entry.compressedSize;
        cost += aes::ReadCost(entry);
    }
    std::uint64_t fileSize = 0;
    if (!archive.size(fileSize)) return fault(ArchiveFault::Unreadable);
    if (cancelled && cancelled()) {
        check.cancelled = true;
        return check;
    }

    // The calling thread checks entries too, and alone runs the callbacks; the others read the
    // archive through handles of their own and look at the shared stop flag.
    Shared shared{directory.entries, RunsOf(directory.entries.size(), kRunBytes, kRunEntries, [&](std::size_t i) {
                      return aes::ReadCost(directory.entries[i]);
                  })};
    int lastPercent = -1;
    auto report = [&] {
        int percent = static_cast<int>(std::min<std::uint64_t>(100, shared.done * 100 / std::max<std::uint64_t>(total, 1)));
        if (percent != lastPercent && progress) progress(percent);
        lastPercent = percent;
    };
    bool userCancelled = false;
    auto askCancel = [&] {
        if (!shared.stop && cancelled && cancelled()) shared.stop = userCancelled = true;
        return shared.stop.load();
    };
    unsigned threads = cost <= kOneThreadUpTo ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, shared.runs.size() - 1));

    std::vector<Finding> findings(std::max(threads, 1u));
    std::mutex mutex;
    std::condition_variable helperDone;
    unsigned helpersRunning = threads > 1 ? threads - 1 : 0;
    std::string failure;
    std::vector<std::thread> helpers;
    auto helperEnds = [&] {
        std::lock_guard lock(mutex);
        --helpersRunning;
        helperDone.notify_all();
    };
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back([&, t] {
                try {
                    File own = OpenForReading(archivePath);
                    if (!own.isOpen()) throw std::runtime_error("cannot open the archive again");
                    ReadWindow window(own, fileSize);
                    Reader reader(window, [&] { return shared.stop.load(); }, [&](std::uint64_t n) { shared.done += n; }, password, keys);
                    findings[t] = CheckRuns(shared, reader);
                } catch (const std::exception& e) {
                    std::lock_guard lock(mutex);
                    if (failure.empty()) failure = e.what();
                    shared.stop = true;
                }
                helperEnds();
            });
        } catch (const std::exception&) {  // no thread to be had: the others do the work
            for (; t < threads; ++t) helperEnds();
            break;
        }
    }
    {
        ReadWindow window(archive, fileSize);
        Reader reader(
            window, askCancel,
            [&](std::uint64_t n) {
                shared.done += n;
                report();
            },
            password, keys);
        findings[0] = CheckRuns(shared, reader);
    }
    // The others' last runs: the callbacks keep running meanwhile.
    {
        std::unique_lock lock(mutex);
        while (!helperDone.wait_for(lock, std::chrono::milliseconds(20), [&] { return helpersRunning == 0; })) {
            lock.unlock();
            askCancel();
            report();
            lock.lock();
        }
    }
    for (auto& helper : helpers) helper.join();

    if (userCancelled) {
        check.cancelled = true;
        return check;
    }
    Finding first;
    for (const Finding& f : findings)
        if (f.entry < first.entry) first = f;
    if (first.entry != kNoFault) {
        // As one thread reading in order would say: the entries before, and the bad one unless refused.
        check.entries = static_cast<int>(first.entry) + (first.fault == ArchiveFault::EntryRefused ? 0 : 1);
        return fault(first.fault, directory.entries[first.entry].name);
    }
    if (!failure.empty()) {
        check.detail = failure;
        return fault(ArchiveFault::Unreadable);
    }
    check.entries = static_cast<int>(directory.entries.size());
    report();
    check.sound = true;
    return check;
}

bool SizeToUnpack(const std::string& archivePath, const std::string& baseFolder, bool overwrite,
                  std::uint64_t& bytes) {
    File archive = OpenForReading(archivePath);
    Directory directory;
    std::string error;
    if (!archive.isOpen() || !ReadDirectory(archive, directory, error)) return false;
    if (overwrite) {
        bytes = DeclaredSize(directory);
        return true;
    }
    Directory written;
    for (DirectoryEntry& entry : directory.entries) {
        auto relative = SafeRelativePath(entry.name);
        if (relative && KindOf(JoinPath(baseFolder, *relative)) != PathKind::Missing) continue;
        written.entries.push_back(std::move(entry));
    }
    bytes = DeclaredSize(written);
    return true;
}

}  // namespace bv::zip
