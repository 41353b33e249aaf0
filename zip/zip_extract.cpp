// ExtractAll: unpacks an archive below a base folder, one entry at a time on a job thread.
#include "entry_names.h"
#include "file_system.h"
#include "pump_loop.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "zip_format.h"

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unordered_set>

namespace bv::zip {

namespace {

using namespace format;

constexpr std::size_t kBlock = 256 * 1024;
constexpr std::uint64_t kProgressPerEntry = 4096;

enum class Outcome { Written, Damaged, WriteFailed, Cancelled };

// Hosts whose external attributes carry the DOS attribute byte.
bool HasDosAttributes(std::uint16_t madeBy) {
    int host = madeBy >> 8;
    return host == 0 || host == 10 || host == 11 || host == 14;
}

class Extractor {
public:
    Extractor(JobControl& control, File& archive, std::string base, bool overwrite)
        : control_(control), archive_(archive), base_(std::move(base)), overwrite_(overwrite),
          input_(kBlock), output_(kBlock) {
        if (inflateInit2(&stream_, -15) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    }
    ~Extractor() { inflateEnd(&stream_); }

    void run(const Directory& directory, ExtractResult& result);

private:
    bool makeParents(const std::string& relative, bool& refused);
    Outcome writeEntry(const DirectoryEntry& entry, File& out);
    void extractFile(const DirectoryEntry& entry, const std::string& relative, ExtractResult& result);
    std::string temporaryBeside(const std::string& target, File& file);

    JobControl& control_;
    File& archive_;
    std::string base_;
    bool overwrite_;
    std::vector<unsigned char> input_, output_;
    z_stream stream_ {};
    std::unordered_set<std::string> madeFolders_;  // relative folders known to be real folders
    unsigned temporaryCounter_ = 0;
};

// Creates the folders of `relative` below the base. A level that exists as a link (junction,
// symbolic link) is never passed through: it could lead out of the base folder.
bool Extractor::makeParents(const std::string& relative, bool& refused) {
    refused = false;
    std::size_t cut = relative.find('/');
    while (cut != std::string::npos) {
        std::string level = relative.substr(0, cut);
        if (!madeFolders_.count(level)) {
            std::string path = JoinPath(base_, level);
            PathKind kind = KindOf(path);
            if (kind == PathKind::Link) {
                refused = true;
                return false;
            }
            if (kind != PathKind::Folder && !CreateFolder(path)) return false;
            if (KindOf(path) != PathKind::Folder) {
                refused = KindOf(path) == PathKind::Link;
                return false;
            }
            madeFolders_.insert(level);
        }
        cut = relative.find('/', cut + 1);
    }
    return true;
}

std::string Extractor::temporaryBeside(const std::string& target, File& file) {
    std::size_t cut = target.find_last_of(PathSeparator());
    std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "~bvpart%05u.tmp", temporaryCounter_++ % 100000u);
        std::string path = folder.empty() ? std::string(name) : JoinPath(folder, name);
        file = CreateNewForWriting(path);
        if (file.isOpen()) return path;
        if (KindOf(path) == PathKind::Missing) break;  // not a name clash: the folder refuses files
    }
    return {};
}

Outcome Extractor::writeEntry(const DirectoryEntry& entry, File& out) {
    std::uint64_t offset = 0;
    if (!DataOffset(archive_, entry, offset)) return Outcome::Damaged;
    std::uint64_t remainingIn = entry.compressedSize;
    std::uint64_t written = 0;
    std::uint32_t crc = 0;
    auto emit = [&](const unsigned char* data, std::size_t size) -> bool {
        if (size == 0) return true;
        if (written + size > entry.size) return false;  // more data than announced
        crc = static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
        if (!out.writeAt(written, data, size)) throw std::runtime_error("write");
        written += size;
        return true;
    };
    try {
        if (entry.method == kMethodStored) {
            if (entry.compressedSize != entry.size) return Outcome::Damaged;
            while (remainingIn > 0) {
                if (control_.stopping()) return Outcome::Cancelled;
                std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remainingIn, input_.size()));
                if (!archive_.readAt(offset, input_.data(), n)) return Outcome::Damaged;
                offset += n;
                remainingIn -= n;
                if (!emit(input_.data(), n)) return Outcome::Damaged;
                control_.advance(n);
            }
        } else {
            inflateReset(&stream_);
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                if (control_.stopping()) return Outcome::Cancelled;
                if (stream_.avail_in == 0) {
                    if (remainingIn == 0) return Outcome::Damaged;  // data ends before the stream does
                    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remainingIn, input_.size()));
                    if (!archive_.readAt(offset, input_.data(), n)) return Outcome::Damaged;
                    offset += n;
                    remainingIn -= n;
                    stream_.next_in = input_.data();
                    stream_.avail_in = static_cast<uInt>(n);
                    control_.advance(n);
                }
                stream_.next_out = output_.data();
                stream_.avail_out = static_cast<uInt>(output_.size());
                rc = inflate(&stream_, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END) return Outcome::Damaged;
                if (!emit(output_.data(), output_.size() - stream_.avail_out)) return Outcome::Damaged;
            }
            control_.advance(remainingIn);
        }
    } catch (const std::runtime_error&) {
        return Outcome::WriteFailed;
    }
    if (written != entry.size || crc != entry.crc) return Outcome::Damaged;
    return Outcome::Written;
}

void Extractor::extractFile(const DirectoryEntry& entry, const std::string& relative, ExtractResult& result) {
    auto failed = [&](ExtractProblem problem) { result.failed.push_back({entry.name, problem}); };
    bool refused = false;
    if (!makeParents(relative, refused)) return failed(refused ? ExtractProblem::Refused : ExtractProblem::WriteFailed);
    std::string target = JoinPath(base_, relative);
    PathKind existing = KindOf(target);
    if (existing == PathKind::Folder) return failed(ExtractProblem::WriteFailed);
    if (existing != PathKind::Missing && !overwrite_) {
        result.skipped.push_back(entry.name);
        control_.advance(entry.compressedSize);
        return;
    }
    File out;
    std::string temporary = temporaryBeside(target, out);
    if (temporary.empty()) return failed(ExtractProblem::WriteFailed);
    Outcome outcome = writeEntry(entry, out);
    if (outcome == Outcome::Written) {
        out.setModifiedTime(entry.modified);
        if (!out.close()) outcome = Outcome::WriteFailed;
    }
    out.close();
    if (outcome != Outcome::Written) {
        RemoveFile(temporary);
        if (outcome == Outcome::Damaged) failed(ExtractProblem::Damaged);
        if (outcome == Outcome::WriteFailed) failed(ExtractProblem::WriteFailed);
        return;
    }
    if (!MoveReplacing(temporary, target)) {
        RemoveFile(temporary);
        if (KindOf(target) != PathKind::Missing) result.skipped.push_back(entry.name);
        else failed(ExtractProblem::WriteFailed);
        return;
    }
    if (HasDosAttributes(entry.madeBy) && (entry.externalAttributes & 0x07)) SetDosAttributes(target, entry.externalAttributes & 0x07);
    ++result.extracted;
}

void Extractor::run(const Directory& directory, ExtractResult& result) {
    for (const DirectoryEntry& entry : directory.entries) {
        if (control_.stopping()) return;
        control_.advance(kProgressPerEntry);
        bool isFolder = !entry.name.empty() && entry.name.back() == '/';
        auto relative = SafeRelativePath(isFolder ? std::string_view(entry.name).substr(0, entry.name.size() - 1)
                                                  : std::string_view(entry.name));
        if (!relative) {
            result.failed.push_back({entry.name, ExtractProblem::Refused});
            control_.advance(entry.compressedSize);
            continue;
        }
        if (isFolder) {  // folders are made for their files; an empty one is made too
            bool refused = false;
            if (!makeParents(*relative + "/", refused))
                result.failed.push_back({entry.name, refused ? ExtractProblem::Refused : ExtractProblem::WriteFailed});
            continue;
        }
        if ((entry.flags & kFlagEncrypted) || (entry.method != kMethodStored && entry.method != kMethodDeflated)) {
            result.failed.push_back({entry.name, ExtractProblem::Unsupported});
            control_.advance(entry.compressedSize);
            continue;
        }
        extractFile(entry, *relative, result);
    }
}

}  // namespace

ExtractResult ExtractAll(const std::string& archivePath, const std::string& baseFolder, bool overwrite,
                         const Callbacks& callbacks) {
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
        Directory directory;
        if (!ReadDirectory(archive, directory, result.error)) return;
        std::uint64_t total = 0;
        for (const auto& e : directory.entries) total += e.compressedSize + kProgressPerEntry;
        control.total = total;
        std::string base = baseFolder;
        while (base.size() > 1 && (base.back() == '/' || base.back() == PathSeparator())) base.pop_back();
        Extractor extractor(control, archive, base, overwrite);
        extractor.run(directory, result);
    });
    if (!failure.empty() && result.error.empty()) result.error = failure;
    result.cancelled = control.cancelled;
    result.ok = result.error.empty() && !result.cancelled;
    return result;
}

}  // namespace bv::zip
