// ExtractAll: unpacks an archive below a base folder on several threads. Entries are handed
// out in archive order, in runs of neighbours; each thread reads the archive through its own
// handle and read window, and writes through its own chain of held folders (open_folder.h).
// An entry whose name came before waits for a second round on one thread, so entries of one
// name keep archive order.
#include "base/case_folding.h"
#include "aes_format.h"
#include "entry_decoder.h"
#include "entry_names.h"
#include "entry_runs.h"
#include "file_system.h"
#include "open_folder.h"
#include "pump_loop.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "zip_format.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>

namespace bv::zip {

namespace {

using namespace format;

constexpr std::uint64_t kProgressPerEntry = 4096;
// Threads take runs of neighbouring entries, so each reads its own stretch of the archive.
constexpr std::uint64_t kRunBytes = 128 * 1024;
constexpr std::size_t kRunEntries = 64;
// Files are mostly waits on the disk and the system: more threads than processors pay off.
constexpr unsigned kMinThreads = 2;
constexpr unsigned kMaxThreads = 8;

enum class Outcome { Written, Damaged, WriteFailed, Cancelled, Unsupported, PasswordNeeded, PasswordWrong };

// Hosts whose external attributes carry the DOS attribute byte.
bool HasDosAttributes(std::uint16_t madeBy) {
    int host = madeBy >> 8;
    return host == 0 || host == 10 || host == 11 || host == 14;
}

// One entry to write: a file, or a folder entry of another tool (an empty folder is made too).
struct Task {
    std::size_t entry;     // index in the directory
    std::string relative;  // safe relative path, '/' between levels
    bool isFolder;
};

// What the threads found, each mark under the index of its entry so the lists can be put
// back into archive order at the end.
struct Findings {
    int extracted = 0;
    std::vector<std::pair<std::size_t, ExtractIssue>> failed;
    std::vector<std::pair<std::size_t, std::string>> skipped;
    std::vector<std::pair<std::size_t, std::string>> replaced;
    std::vector<std::pair<std::size_t, std::pair<std::string, std::string>>> keptBoth;
};

// What all threads share during one extraction; read-only but for the atomics.
struct Shared {
    JobControl& control;
    const Directory& directory;
    const std::vector<Task>* tasks;  // of the current round
    const std::string& archivePath;
    const OpenFolder& base;
    const ExtractChoice& choice;
    std::vector<std::size_t> runs;   // where each run of tasks begins, then the end
    std::atomic<std::size_t> next{0};  // the next run to take
    std::atomic<unsigned> temporaryCounter{0};
};

class Worker {
public:
    explicit Worker(Shared& shared) : shared_(shared), chain_(shared.base) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void run(Findings& findings);

private:
    void extractFile(const Task& task, const DirectoryEntry& entry, Findings& findings);
    Outcome writeEntry(const DirectoryEntry& entry, File& out, bool codeFirst);
    Outcome writeAndClose(const DirectoryEntry& entry, File& out, bool codeFirst);
    std::string temporaryBeside(const OpenFolder& folder, File& file);
    std::string besideName(const OpenFolder& folder, const std::string& name, File& file);

    Shared& shared_;
    File archiveFile_;
    std::optional<ReadWindow> archive_;  // over archiveFile_, once it is open
    std::optional<EntryDecoder> decoder_;  // reads through archive_
    FolderChain chain_;
};

std::string Leaf(const std::string& relative) {
    std::size_t cut = relative.rfind('/');
    return cut == std::string::npos ? relative : relative.substr(cut + 1);
}

std::string_view Parent(const std::string& relative) {
    std::size_t cut = relative.rfind('/');
    return cut == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, cut);
}

std::string Worker::temporaryBeside(const OpenFolder& folder, File& file) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "~bvpart%05u.tmp", shared_.temporaryCounter.fetch_add(1) % 100000u);
        bool exists = false;
        file = CreateNewIn(folder, name, exists);
        if (file.isOpen()) return name;
        if (!exists) break;  // not a name clash: the folder refuses files
    }
    return {};
}

// A new file beside `name` under the name the choice gives, or "" when none can be made.
std::string Worker::besideName(const OpenFolder& folder, const std::string& name, File& file) {
    if (!shared_.choice.besideName) return {};
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string beside = shared_.choice.besideName(name, attempt);
        if (beside.empty() || beside == name) return {};
        bool exists = false;
        file = CreateNewIn(folder, beside, exists);
        if (file.isOpen()) return beside;
        if (!exists) break;
    }
    return {};
}

Outcome OutcomeOf(EntryData data) {
    switch (data) {
    case EntryData::Sound: return Outcome::Written;
    case EntryData::Cancelled: return Outcome::Cancelled;
    case EntryData::SinkFailed: return Outcome::WriteFailed;
    case EntryData::Unsupported: return Outcome::Unsupported;
    case EntryData::PasswordNeeded: return Outcome::PasswordNeeded;
    case EntryData::PasswordWrong: return Outcome::PasswordWrong;
    case EntryData::Damaged: break;
    }
    return Outcome::Damaged;
}

// `codeFirst`: an encrypted entry's code is checked before a byte of it is written.
Outcome Worker::writeEntry(const DirectoryEntry& entry, File& out, bool codeFirst) {
    std::uint64_t written = 0;
    return OutcomeOf(decoder_->decode(
        entry,
        [&](const unsigned char* bytes, std::size_t size) {
            if (!out.writeAt(written, bytes, size)) return false;
            written += size;
            return true;
        },
        codeFirst));
}

Outcome Worker::writeAndClose(const DirectoryEntry& entry, File& out, bool codeFirst) {
    Outcome outcome = writeEntry(entry, out, codeFirst);
    if (outcome == Outcome::Written) {
        out.setModifiedTime(entry.modified);
        if (!out.close()) outcome = Outcome::WriteFailed;
    }
    out.close();
    return outcome;
}

void Worker::extractFile(const Task& task, const DirectoryEntry& entry, Findings& findings) {
    auto failed = [&](ExtractProblem problem) { findings.failed.push_back({task.entry, {entry.name, problem}}); };
    auto report = [&](Outcome outcome) {
        switch (outcome) {
        case Outcome::Damaged: return failed(ExtractProblem::Damaged);
        case Outcome::WriteFailed: return failed(ExtractProblem::WriteFailed);
        case Outcome::Unsupported: return failed(ExtractProblem::Unsupported);
        case Outcome::PasswordNeeded: return failed(ExtractProblem::PasswordNeeded);
        case Outcome::PasswordWrong: return failed(ExtractProblem::PasswordWrong);
        case Outcome::Written:
        case Outcome::Cancelled: return;
        }
    };
    // An encrypted entry's password is checked before any file is made for it.
    if (Outcome ready = OutcomeOf(decoder_->prepare(entry)); ready != Outcome::Written) {
        shared_.control.advance(entry.compressedSize);
        return report(ready);
    }
    FolderOpening opening = chain_.enter(Parent(task.relative));
    if (opening == FolderOpening::Link) return failed(ExtractProblem::Refused);
    if (opening != FolderOpening::Opened) return failed(ExtractProblem::WriteFailed);
    const OpenFolder& folder = chain_.current();
    std::string name = Leaf(task.relative);

    // Nothing stands there: the file is written under its own name, and removed again
    // when its data turns out damaged or the run is cancelled.
    bool exists = false;
    File out = CreateNewIn(folder, name, exists);
    if (out.isOpen()) {
        Outcome outcome = writeAndClose(entry, out, false);
        if (outcome != Outcome::Written) {
            RemoveIn(folder, name);
            return report(outcome);
        }
    } else {
        if (!exists) return failed(ExtractProblem::WriteFailed);
        if (KindIn(folder, name) == PathKind::Folder) return failed(ExtractProblem::WriteFailed);
        const WhenFileExists answer = shared_.choice.whenExists;
        if (answer == WhenFileExists::Skip) {
            findings.skipped.push_back({task.entry, entry.name});
            shared_.control.advance(entry.compressedSize);
            return;
        }
        if (answer == WhenFileExists::KeepBoth) {
            // The file there stays as it is: the entry gets a name of its own beside it.
            std::string beside = besideName(folder, name, out);
            if (beside.empty()) return failed(ExtractProblem::WriteFailed);
            Outcome outcome = writeAndClose(entry, out, true);
            if (outcome != Outcome::Written) {
                RemoveIn(folder, beside);
                return report(outcome);
            }
            if (HasDosAttributes(entry.madeBy) && (entry.externalAttributes & 0x07))
                SetDosAttributesIn(folder, beside, entry.externalAttributes & 0x07);
            findings.keptBoth.push_back({task.entry, {entry.name, beside}});
            ++findings.extracted;
            return;
        }
        // A file is replaced only by a checked one: written beside it, then moved over it.
        std::string temporary = temporaryBeside(folder, out);
        if (temporary.empty()) return failed(ExtractProblem::WriteFailed);
        Outcome outcome = writeAndClose(entry, out, true);
        if (outcome != Outcome::Written) {
            RemoveIn(folder, temporary);
            return report(outcome);
        }
        if (!MoveReplacingIn(folder, temporary, name)) {
            RemoveIn(folder, temporary);
            if (KindIn(folder, name) != PathKind::Missing) findings.skipped.push_back({task.entry, entry.name});
            else failed(ExtractProblem::WriteFailed);
            return;
        }
        findings.replaced.push_back({task.entry, entry.name});
    }
    if (HasDosAttributes(entry.madeBy) && (entry.externalAttributes & 0x07))
        SetDosAttributesIn(folder, name, entry.externalAttributes & 0x07);
    ++findings.extracted;
}

void Worker::run(Findings& findings) {
    std::string why;
    archiveFile_ = OpenForReading(shared_.archivePath, &why);
    std::uint64_t size = 0;
    if (!archiveFile_.isOpen() || !archiveFile_.size(size))
        throw std::runtime_error("cannot open " + shared_.archivePath + ": " + why);
    // A run's entries follow one another in the archive: one window holds several of them.
    archive_.emplace(archiveFile_, size);
    JobControl& control = shared_.control;
    decoder_.emplace(*archive_, [&control] { return control.stopping(); },
                     [&control](std::uint64_t n) { control.advance(n); }, shared_.choice.password);
    for (;;) {
        std::size_t run = shared_.next.fetch_add(1, std::memory_order_relaxed);
        if (run + 1 >= shared_.runs.size()) return;
        for (std::size_t i = shared_.runs[run]; i < shared_.runs[run + 1]; ++i) {
            if (shared_.control.stopping()) return;
            const Task& task = (*shared_.tasks)[i];
            const DirectoryEntry& entry = shared_.directory.entries[task.entry];
            shared_.control.advance(kProgressPerEntry);
            if (!task.isFolder) {
                extractFile(task, entry, findings);
                continue;
            }
            FolderOpening opening = chain_.enter(task.relative);
            if (opening != FolderOpening::Opened)
                findings.failed.push_back({task.entry, {entry.name, opening == FolderOpening::Link ? ExtractProblem::Refused
                                                                                                   : ExtractProblem::WriteFailed}});
        }
    }
}

// Tasks in two rounds: the first of each name, then in archive order those whose name (in any
// case: one file on Windows) came before.
struct Rounds {
    std::vector<Task> first, later;
};

// Sorts out the entries that are not written at all and lists the others as tasks.
Rounds Plan(const Directory& directory, const ExtractChoice& choice, JobControl& control, Findings& findings) {
    Rounds rounds;
    rounds.first.reserve(directory.entries.size());
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < directory.entries.size(); ++i) {
        const DirectoryEntry& entry = directory.entries[i];
        if (choice.picked && !choice.picked(entry.name)) continue;
        bool isFolder = !entry.name.empty() && entry.name.back() == '/';
        auto relative = SafeRelativePath(isFolder ? std::string_view(entry.name).substr(0, entry.name.size() - 1)
                                                  : std::string_view(entry.name));
        ExtractProblem problem = ExtractProblem::Refused;
        aes::Coding coding = aes::CodingOf(entry);
        if (relative && !isFolder && coding == aes::Coding::Unsupported)
            problem = ExtractProblem::Unsupported;
        else if (relative && !isFolder && coding == aes::Coding::Damaged)
            problem = ExtractProblem::Damaged;
        else if (relative && !isFolder && coding == aes::Coding::Aes && choice.password.empty())
            problem = ExtractProblem::PasswordNeeded;
        else if (relative) {
            bool seen = !names.insert(CaseFolded(*relative)).second;
            (seen ? rounds.later : rounds.first).push_back({i, std::move(*relative), isFolder});
            continue;
        }
        findings.failed.push_back({i, {entry.name, problem}});
        control.advance(kProgressPerEntry + entry.compressedSize);
    }
    return rounds;
}

unsigned ThreadCount(std::size_t tasks) {
    unsigned count = std::clamp(std::thread::hardware_concurrency(), kMinThreads, kMaxThreads);
    return static_cast<unsigned>(std::min<std::size_t>(count, std::max<std::size_t>(tasks, 1)));
}

// Runs one round of tasks on `count` threads, the calling one among them.
void RunRound(Shared& shared, const std::vector<Task>& tasks, unsigned count, std::vector<Findings>& findings) {
    shared.tasks = &tasks;
    shared.runs = RunsOf(tasks.size(), kRunBytes, kRunEntries,
                         [&](std::size_t i) { return aes::ReadCost(shared.directory.entries[tasks[i].entry]); });
    shared.next = 0;
    std::mutex mutex;
    std::string failure;
    auto work = [&](unsigned i) {
        try {
            Worker worker(shared);
            worker.run(findings[i]);
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex);
            if (failure.empty()) failure = *e.what() ? e.what() : "unexpected error";
            shared.control.stop = true;
        }
    };
    {
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < count; ++i) helpers.emplace_back(work, i);
        work(0);
        for (auto& helper : helpers) helper.join();
    }
    if (!failure.empty()) throw std::runtime_error(failure);
}

void Extract(Shared& shared, Rounds& rounds, Findings& planned, ExtractResult& result) {
    unsigned count = ThreadCount(rounds.first.size());
    std::vector<Findings> findings(count);
    RunRound(shared, rounds.first, count, findings);
    if (!rounds.later.empty() && !shared.control.stopping()) RunRound(shared, rounds.later, 1, findings);

    findings.push_back(std::move(planned));
    std::vector<std::pair<std::size_t, ExtractIssue>> failed;
    std::vector<std::pair<std::size_t, std::string>> skipped, replaced;
    std::vector<std::pair<std::size_t, std::pair<std::string, std::string>>> keptBoth;
    auto gather = [](auto& into, auto& from) {
        into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    };
    for (auto& f : findings) {
        result.extracted += f.extracted;
        gather(failed, f.failed);
        gather(skipped, f.skipped);
        gather(replaced, f.replaced);
        gather(keptBoth, f.keptBoth);
    }
    auto byEntry = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(failed.begin(), failed.end(), byEntry);
    std::sort(skipped.begin(), skipped.end(), byEntry);
    std::sort(replaced.begin(), replaced.end(), byEntry);
    std::sort(keptBoth.begin(), keptBoth.end(), byEntry);
    for (auto& f : failed) result.failed.push_back(std::move(f.second));
    for (auto& s : skipped) result.skipped.push_back(std::move(s.second));
    for (auto& r : replaced) result.replaced.push_back(std::move(r.second));
    for (auto& k : keptBoth) result.keptBoth.push_back(std::move(k.second));
}

}  // namespace

ExtractResult ExtractAll(const std::string& archivePath, const std::string& baseFolder, bool overwrite,
                         const Callbacks& callbacks, std::string_view password) {
    ExtractChoice choice;
    choice.password = password;
    choice.whenExists = overwrite ? WhenFileExists::Replace : WhenFileExists::Skip;
    return ExtractPicked(archivePath, baseFolder, choice, callbacks);
}

namespace {

// ExtractPicked over the archive's central directory, read here unless `given`. Only the local
// headers of the entries to write are read and checked, before anything is written.
ExtractResult ExtractFrom(const std::string& archivePath, const Directory* given, const std::string& baseFolder,
                          const ExtractChoice& choice, const Callbacks& callbacks) {
    ExtractResult result;
    JobControl control;
    std::string failure = RunWhilePumping(control, callbacks, [&] {
        std::string why;
        File archive = OpenForReading(archivePath, &why);
        if (!archive.isOpen()) {
            result.error = "cannot open " + archivePath + ": " + why;
            return;
        }
        if (KindOf(baseFolder) == PathKind::Missing) {
            result.error = "folder not found: " + baseFolder;
            return;
        }
        Directory read;
        if (!given && !ReadCentralDirectory(archive, read, result.error)) return;
        const Directory& directory = given ? *given : read;
        std::uint64_t total = 0;
        for (const auto& e : directory.entries)
            if (!choice.picked || choice.picked(e.name)) total += e.compressedSize + kProgressPerEntry;
        control.total = total;
        std::string path = baseFolder;
        while (path.size() > 1 && (path.back() == '/' || path.back() == PathSeparator()) &&
               !(path.size() == 3 && path[1] == ':'))  // a drive root keeps its separator
            path.pop_back();
        Findings planned;
        Rounds rounds = Plan(directory, choice, control, planned);
        std::vector<std::size_t> toWrite;
        toWrite.reserve(rounds.first.size() + rounds.later.size());
        for (const auto* round : {&rounds.first, &rounds.later})
            for (const Task& task : *round) toWrite.push_back(task.entry);
        if (!CheckLocalHeaders(archive, directory, toWrite, result.error)) return;
        archive.close();
        OpenFolder base = OpenBaseFolder(path);
        if (!base.isOpen()) {
            result.error = "cannot open folder " + baseFolder + ": " + LastErrorText();
            return;
        }
        Shared shared{control, directory, nullptr, archivePath, base, choice, {}};
        Extract(shared, rounds, planned, result);
    });
    if (!failure.empty() && result.error.empty()) result.error = failure;
    result.cancelled = control.cancelled;
    result.ok = result.error.empty() && !result.cancelled;
    return result;
}

}  // namespace

ExtractResult ExtractPicked(const std::string& archivePath, const std::string& baseFolder, const ExtractChoice& choice,
                            const Callbacks& callbacks) {
    return ExtractFrom(archivePath, nullptr, baseFolder, choice, callbacks);
}

ExtractResult ExtractPicked(const std::string& archivePath, const Directory& directory, const std::string& baseFolder,
                            const ExtractChoice& choice, const Callbacks& callbacks) {
    return ExtractFrom(archivePath, &directory, baseFolder, choice, callbacks);
}

}  // namespace bv::zip
