// AddFolder: packs a folder tree into a zip archive.
//
// Threads: a reader fills pieces from the files in tree order, workers compute CRCs and
// deflate the pieces, and the writer (the job thread) puts the results into the archive in
// their original order. A file up to WholeBufferBound() is one piece, deflated whole; a
// larger one is cut into pieces of PieceSize() bytes, deflated each on its own and joined into
// one stream. Only a bounded number of pieces and bytes is in flight, so memory does not grow
// with file size. The calling thread runs the callbacks.
#include "aes_entry.h"
#include "aes_format.h"
#include "crypto.h"
#include "file_system.h"
#include "output_buffer.h"
#include "piece_join.h"
#include "pump_loop.h"
#include "tree_walk.h"
#include "whole_buffer.h"
#include "zip_engine.h"
#include "zip_format.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace bv::zip {

namespace {

using namespace format;

// Bytes read and not yet written that the reader may hold at once (at least one piece).
constexpr std::uint64_t kBytesInFlight = 16ull << 20;
// Files from this size on get ZIP64 fields in their local header from the start, since
// their sizes may pass 4 GiB (compressed data can be slightly larger than the input).
constexpr std::uint64_t kZip64LocalFrom = 0xF0000000ull;
constexpr std::uint64_t kProgressPerFile = 4096;
constexpr std::size_t kStoredWholeUpTo = 256 * 1024;  // so that empty files move the bar too

struct SourceFile {
    std::string path;
    std::string name;  // entry name, '/' between levels
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint32_t attributes = 0;
    bool store = false;
    bool zip64Local = false;
};

using Bytes = ByteBuffer;

struct Chunk {
    std::size_t file = 0;
    std::shared_ptr<const Bytes> data;
    bool first = false;
    bool last = false;
    bool abort = false;  // read error: the entry is dropped
    // Results of the worker.
    bool done = false;
    std::uint32_t crc = 0;
    bool storedWhole = false;  // a one-piece file that did not shrink: written stored
    Bytes out;
    // Encrypted archives: the entry's salt and cipher, made with its first piece. A one-piece
    // entry is sealed by the worker (`out` then holds the encrypted data, `code` its code).
    std::shared_ptr<aes::EntryCipher> cipher;
    unsigned char salt[16] = {};
    bool sealed = false;
    unsigned char code[aes::kCodeSize] = {};
};

struct CentralRecord {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0, offset = 0;
    std::int64_t modified = 0;
    std::uint32_t attributes = 0;
    bool zip64Local = false;
    bool aes = false;  // zip's AES format over `method`: method 99 and CRC 0 in the headers
};

std::uint32_t UnixTime32(std::int64_t t) {
    if (t < 0) return 0;
    if (t > 0x7FFFFFFF) return 0x7FFFFFFF;
    return static_cast<std::uint32_t>(t);
}

std::uint16_t LevelFlags(int level) {
    if (level >= 8) return 0x0002;  // maximum
    if (level == 2) return 0x0004;  // fast
    if (level == 1) return 0x0006;  // super fast
    return 0;
}

std::uint16_t HeaderMethod(const CentralRecord& r) { return r.aes ? aes::kMethod : r.method; }
std::uint32_t HeaderCrc(const CentralRecord& r) { return r.aes ? 0 : r.crc; }  // AE-2: the code stands for it
std::uint16_t AesExtraSize(const CentralRecord& r) { return r.aes ? static_cast<std::uint16_t>(4 + aes::kExtraSize) : 0; }

std::string LocalHeader(const CentralRecord& r) {
    std::string h;
    Put32(h, kLocalHeaderSig);
    Put16(h, r.aes ? aes::kVersionNeeded : r.zip64Local ? kVersionZip64 : kVersionDefault);
    Put16(h, r.flags);
    Put16(h, HeaderMethod(r));
    Put16(h, r.dosTime);
    Put16(h, r.dosDate);
    Put32(h, HeaderCrc(r));
    Put32(h, r.zip64Local ? kMax32 : static_cast<std::uint32_t>(r.compressedSize));
    Put32(h, r.zip64Local ? kMax32 : static_cast<std::uint32_t>(r.size));
    Put16(h, static_cast<std::uint16_t>(r.name.size()));
    Put16(h, static_cast<std::uint16_t>(9 + (r.zip64Local ? 20 : 0) + AesExtraSize(r)));
    h += r.name;
    Put16(h, kExtraTimestamp);
    Put16(h, 5);
    h.push_back(1);  // modification time present
    Put32(h, UnixTime32(r.modified));
    if (r.zip64Local) {
        Put16(h, kExtraZip64);
        Put16(h, 16);
        Put64(h, r.size);
        Put64(h, r.compressedSize);
    }
    if (r.aes) h += aes::FieldBytes(r.method);  // last, so the ZIP64 field keeps its place for PatchSizes
    return h;
}

// The fields of the local header that are known only once the data is written.
void PatchSizes(OutputBuffer& out, const CentralRecord& r, bool& ok) {
    std::string crcAndSizes;
    Put32(crcAndSizes, HeaderCrc(r));
    if (!r.zip64Local) {
        Put32(crcAndSizes, static_cast<std::uint32_t>(r.compressedSize));
        Put32(crcAndSizes, static_cast<std::uint32_t>(r.size));
        ok = ok && out.patch(r.offset + 14, crcAndSizes);
        return;
    }
    ok = ok && out.patch(r.offset + 14, crcAndSizes);
    std::string sizes;
    Put64(sizes, r.size);
    Put64(sizes, r.compressedSize);
    ok = ok && out.patch(r.offset + kLocalHeaderSize + r.name.size() + 9 + 4, sizes);
}

std::string CentralHeader(const CentralRecord& r) {
    bool bigSize = r.zip64Local || r.size >= kMax32 || r.compressedSize >= kMax32;
    bool bigOffset = r.offset >= kMax32;
    std::string zip64;
    if (bigSize) {
        Put64(zip64, r.size);
        Put64(zip64, r.compressedSize);
    }
    if (bigOffset) Put64(zip64, r.offset);

    std::string h;
    Put32(h, kCentralHeaderSig);
#ifdef _WIN32
    Put16(h, kVersionZip64);  // made by: MS-DOS attributes
    std::uint32_t external = r.attributes & 0x27;
    if (external == 0) external = 0x20;
#else
    Put16(h, static_cast<std::uint16_t>((3 << 8) | kVersionZip64));  // made by: UNIX mode
    std::uint32_t external = 0100644u << 16;
#endif
    Put16(h, r.aes ? aes::kVersionNeeded : zip64.empty() ? kVersionDefault : kVersionZip64);
    Put16(h, r.flags);
    Put16(h, HeaderMethod(r));
    Put16(h, r.dosTime);
    Put16(h, r.dosDate);
    Put32(h, HeaderCrc(r));
    Put32(h, bigSize ? kMax32 : static_cast<std::uint32_t>(r.compressedSize));
    Put32(h, bigSize ? kMax32 : static_cast<std::uint32_t>(r.size));
    Put16(h, static_cast<std::uint16_t>(r.name.size()));
    Put16(h, static_cast<std::uint16_t>(9 + (zip64.empty() ? 0 : 4 + zip64.size()) + AesExtraSize(r)));
    Put16(h, 0);  // comment
    Put16(h, 0);  // disk
    Put16(h, 0);  // internal attributes
    Put32(h, external);
    Put32(h, bigOffset ? kMax32 : static_cast<std::uint32_t>(r.offset));
    h += r.name;
    Put16(h, kExtraTimestamp);
    Put16(h, 5);
    h.push_back(1);
    Put32(h, UnixTime32(r.modified));
    if (!zip64.empty()) {
        Put16(h, kExtraZip64);
        Put16(h, static_cast<std::uint16_t>(zip64.size()));
        h += zip64;
    }
    if (r.aes) h += aes::FieldBytes(r.method);
    return h;
}

std::string EndRecords(std::uint64_t count, std::uint64_t directoryOffset, std::uint64_t directorySize,
                       const std::string& comment) {
    std::string e;
    bool zip64 = count >= kMax16 || directoryOffset >= kMax32 || directorySize >= kMax32;
    if (zip64) {
        std::uint64_t zip64EndOffset = directoryOffset + directorySize;
        Put32(e, kZip64EndSig);
        Put64(e, kZip64EndSize - 12);
        Put16(e, kVersionZip64);
        Put16(e, kVersionZip64);
        Put32(e, 0);
        Put32(e, 0);
        Put64(e, count);
        Put64(e, count);
        Put64(e, directorySize);
        Put64(e, directoryOffset);
        Put32(e, kZip64LocatorSig);
        Put32(e, 0);
        Put64(e, zip64EndOffset);
        Put32(e, 1);
    }
    std::string text = comment.substr(0, kMax16);
    Put32(e, kEndSig);
    Put16(e, 0);
    Put16(e, 0);
    Put16(e, zip64 ? kMax16 : static_cast<std::uint16_t>(count));
    Put16(e, zip64 ? kMax16 : static_cast<std::uint16_t>(count));
    Put32(e, zip64 ? kMax32 : static_cast<std::uint32_t>(directorySize));
    Put32(e, zip64 ? kMax32 : static_cast<std::uint32_t>(directoryOffset));
    Put16(e, static_cast<std::uint16_t>(text.size()));
    e += text;
    return e;
}

// The caller's cancel sets the stop flag from another thread without notifying: waits
// look at it again at short intervals.
template <typename Predicate>
void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Predicate ready) {
    while (!cv.wait_for(lock, std::chrono::milliseconds(10), ready)) {
    }
}

std::string BaseName(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// One AddFolder run: the shared queues and the three roles.
class ArchiveJob {
public:
    ArchiveJob(JobControl& control, File& archive, int level, int workers, std::string_view password, aes::KeyMemo* keys)
        : control_(control), archive_(archive), out_(archive), level_(level), workerCount_(workers),
          maxInFlight_(static_cast<std::size_t>(4 * workers + 4)), password_(password), keys_(keys) {}
    ~ArchiveJob() { std::fill(password_.begin(), password_.end(), '\0'); }

    std::vector<SourceFile> files;
    std::vector<std::string> leftOut;  // guarded by mutex_ while threads run
    std::vector<CentralRecord> records;
    std::string error;

    void run(const std::string& comment);

private:
    void readAll();
    void readFile(std::size_t index);
    void submit(std::shared_ptr<Chunk> chunk);
    void work();
    void compress(Chunk& chunk, WholeDeflater* deflater);
    void prepareSealing(Chunk& chunk);
    bool writePayload(Chunk& chunk, const Bytes& payload);
    void writeAll();
    bool writeChunk(Chunk& chunk);
    void fail(const std::string& why);
    void noteLeftOut(const std::string& name);

    JobControl& control_;
    File& archive_;
    OutputBuffer out_;
    int level_;
    int workerCount_;
    std::size_t maxInFlight_;
    std::string password_;  // empty: the archive is not encrypted
    aes::KeyMemo* keys_;    // where the entries' keys are kept for the check that follows, when given

    std::mutex mutex_;
    std::condition_variable workReady_, resultReady_, roomFree_;
    std::deque<std::shared_ptr<Chunk>> queue_;    // pieces waiting for a worker
    std::deque<std::shared_ptr<Chunk>> inOrder_;  // every piece not yet written, in order
    std::uint64_t bytesInOrder_ = 0;              // their data
    bool readingDone_ = false;

    // Writer state of the entry being written.
    CentralRecord current_;
    bool entryOpen_ = false;
    std::shared_ptr<aes::EntryCipher> cipher_;  // of the entry being written, when encrypted
    Bytes sealing_;                              // a stored piece of a long file, encrypted
};

void ArchiveJob::fail(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        if (error.empty()) error = why;
    }
    control_.stop = true;
    workReady_.notify_all();
    resultReady_.notify_all();
    roomFree_.notify_all();
}

void ArchiveJob::noteLeftOut(const std::string& name) {
    std::lock_guard lock(mutex_);
    leftOut.push_back(name);
}

void ArchiveJob::submit(std::shared_ptr<Chunk> chunk) {
    std::unique_lock lock(mutex_);
    std::uint64_t bytes = chunk->data ? chunk->data->size() : 0;
    WaitUntil(roomFree_, lock, [&] {
        return (inOrder_.size() < maxInFlight_ && (inOrder_.empty() || bytesInOrder_ + bytes <= kBytesInFlight)) ||
               control_.stopping();
    });
    if (control_.stopping()) return;
    bytesInOrder_ += bytes;
    inOrder_.push_back(chunk);
    queue_.push_back(std::move(chunk));
    workReady_.notify_one();
}

void ArchiveJob::readFile(std::size_t index) {
    const SourceFile& source = files[index];
    std::string why;
    File file = OpenForReading(source.path, &why);
    if (!file.isOpen()) {
        noteLeftOut(source.name);
        return;
    }
    // A file may grow while it waits or while it is read (a log being written): it is read up
    // to the size it has when opened, in full pieces, and never chases bytes added meanwhile,
    // so its entry is a consistent start of the file and the read ends.
    std::uint64_t remaining = source.size;
    if (std::uint64_t now = 0; file.size(now)) remaining = now;
    if (remaining >= kZip64LocalFrom) files[index].zip64Local = true;  // read by the writer after submit
    const std::uint64_t pieceSize = remaining <= WholeBufferBound() ? remaining : PieceSize();
    auto readPiece = [&](std::shared_ptr<Bytes>& piece) -> bool {
        std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, remaining));
        piece = std::make_shared<Bytes>(capacity);
        std::size_t filled = 0;
        while (filled < capacity) {
            std::int64_t n = file.read(piece->data() + filled, capacity - filled);
            if (n < 0) return false;
            if (n == 0) break;  // the file shrank meanwhile: it ends here
            filled += static_cast<std::size_t>(n);
        }
        piece->resize(filled);
        remaining = filled < capacity ? 0 : remaining - filled;
        return true;
    };
    auto dropEntry = [&](bool anySubmitted) {
        noteLeftOut(source.name);
        if (!anySubmitted) return;
        auto marker = std::make_shared<Chunk>();
        marker->file = index;
        marker->abort = true;
        submit(marker);
    };

    std::shared_ptr<Bytes> current, next;
    if (!readPiece(current)) return dropEntry(false);
    bool first = true;
    while (!control_.stopping()) {
        bool mayHaveMore = remaining > 0;
        if (mayHaveMore && !readPiece(next)) return dropEntry(!first);
        bool last = !mayHaveMore || next->empty();
        auto chunk = std::make_shared<Chunk>();
        chunk->file = index;
        chunk->data = std::move(current);
        chunk->first = first;
        chunk->last = last;
        submit(chunk);
        if (last) return;
        current = std::move(next);
        first = false;
    }
}

void ArchiveJob::readAll() {
    for (std::size_t i = 0; i < files.size() && !control_.stopping(); ++i) readFile(i);
    std::lock_guard lock(mutex_);
    readingDone_ = true;
    workReady_.notify_all();
    resultReady_.notify_all();
}

void ArchiveJob::compress(Chunk& chunk, WholeDeflater* deflater) {
    const Bytes& data = *chunk.data;
    chunk.crc = Crc32(0, data.data(), data.size());
    if (files[chunk.file].store || !deflater) return;
    if (!deflater->looksIncompressible(data.data(), data.size()) &&
        deflater->compressPiece(data.data(), data.size(), chunk.last, chunk.out))
        return;
    // Data that does not shrink: a small file read whole is stored; a larger one, or a piece of
    // a file read in pieces, becomes stored blocks of a deflate entry.
    chunk.out.clear();
    if (chunk.first && chunk.last && data.size() <= kStoredWholeUpTo) {
        chunk.storedWhole = true;
        chunk.out.shrink_to_fit();
        return;
    }
    chunk.out.reserve(data.size() + (data.size() / 65535 + 1) * 5);
    AppendStoredBlocks(data.data(), data.size(), chunk.last, chunk.out);
}

void ArchiveJob::work() {
    std::unique_ptr<WholeDeflater> deflater;
    if (level_ > 0) deflater = std::make_unique<WholeDeflater>(level_);
    for (;;) {
        std::shared_ptr<Chunk> chunk;
        {
            std::unique_lock lock(mutex_);
            WaitUntil(workReady_, lock, [&] { return !queue_.empty() || readingDone_ || control_.stopping(); });
            if (control_.stopping() || queue_.empty()) return;
            chunk = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!chunk->abort) {
            compress(*chunk, deflater.get());
            if (!password_.empty()) prepareSealing(*chunk);
        }
        std::lock_guard lock(mutex_);
        chunk->done = true;
        resultReady_.notify_all();
    }
}

// On a worker: the entry's salt and keys with its first piece (the key derivation is the
// costly part), and the whole of a one-piece entry encrypted here, off the writing thread.
void ArchiveJob::prepareSealing(Chunk& chunk) {
    if (!chunk.first) return;
    const std::size_t saltSize = aes::SaltSize(aes::kStrength256);
    if (!crypto::RandomBytes(chunk.salt, saltSize)) throw std::runtime_error("no random numbers from the system");
    chunk.cipher = std::make_shared<aes::EntryCipher>(password_, chunk.salt, aes::kStrength256, keys_);
    if (!chunk.cipher->ok()) throw std::runtime_error("the system's cryptography is not available");
    if (!chunk.last) return;
    bool stored = files[chunk.file].store || level_ == 0 || chunk.storedWhole;
    if (stored) chunk.out.assign(chunk.data->begin(), chunk.data->end());
    if (!chunk.cipher->seal(chunk.out.data(), chunk.out.size()) || !chunk.cipher->code(chunk.code))
        throw std::runtime_error("encryption failed");
    chunk.sealed = true;
}

// The entry's data as it goes into the archive: a piece of a long encrypted file is encrypted
// here, in order, with the keys its first piece brought.
bool ArchiveJob::writePayload(Chunk& chunk, const Bytes& payload) {
    if (!cipher_ || chunk.sealed) return out_.write(payload.data(), payload.size());
    unsigned char* data;
    if (&payload == &chunk.out) {
        data = chunk.out.data();
    } else {
        sealing_.assign(payload.begin(), payload.end());
        data = sealing_.data();
    }
    if (!cipher_->seal(data, payload.size())) throw std::runtime_error("encryption failed");
    return out_.write(data, payload.size());
}

bool ArchiveJob::writeChunk(Chunk& chunk) {
    const SourceFile& source = files[chunk.file];
    if (chunk.abort) {  // the entry could not be read to its end: take it out again
        if (entryOpen_) out_.rewind(current_.offset);
        entryOpen_ = false;
        return true;
    }
    const Bytes& data = *chunk.data;
    bool stored = source.store || level_ == 0 || chunk.storedWhole;
    const Bytes& payload = stored && !chunk.sealed ? data : chunk.out;
    const bool encrypted = !password_.empty();
    const std::size_t saltSize = aes::SaltSize(aes::kStrength256);
    bool ok = true;
    if (chunk.first) {
        current_ = CentralRecord{};
        current_.name = source.name;
        current_.flags = static_cast<std::uint16_t>((IsAscii(source.name) ? 0 : kFlagUtf8) |
                                                    (stored ? 0 : LevelFlags(level_)));
        current_.method = stored ? kMethodStored : kMethodDeflated;
        current_.aes = encrypted;
        if (encrypted) current_.flags |= kFlagEncrypted;
        ToDosTime(source.modified, current_.dosTime, current_.dosDate);
        current_.modified = source.modified;
        current_.attributes = source.attributes;
        current_.zip64Local = source.zip64Local;
        current_.offset = out_.position();
        current_.crc = chunk.crc;
        current_.size = data.size();
        current_.compressedSize = payload.size() + (encrypted ? aes::Overhead(aes::kStrength256) : 0);
        if (encrypted && !chunk.last) current_.compressedSize -= aes::kCodeSize;  // added with the last piece
        // With one piece the header is complete at once; otherwise it is filled in at the end.
        ok = out_.write(LocalHeader(current_));
        entryOpen_ = true;
        cipher_.reset();
        if (encrypted) {
            cipher_ = chunk.cipher;
            ok = ok && out_.write(chunk.salt, saltSize) && out_.write(cipher_->check(), aes::kCheckSize);
        }
    } else {
        current_.crc = static_cast<std::uint32_t>(crc32_combine(current_.crc, chunk.crc, static_cast<z_off_t>(data.size())));
        current_.size += data.size();
        current_.compressedSize += payload.size();
        if (encrypted && chunk.last) current_.compressedSize += aes::kCodeSize;
    }
    ok = ok && writePayload(chunk, payload);
    if (ok && chunk.last && encrypted) {
        if (!chunk.sealed && !cipher_->code(chunk.code)) throw std::runtime_error("encryption failed");
        ok = out_.write(chunk.code, aes::kCodeSize);
        cipher_.reset();
    }
    if (ok && chunk.last) {
        if (!chunk.first) PatchSizes(out_, current_, ok);
        records.push_back(current_);
        entryOpen_ = false;
    }
    control_.advance(data.size() + (chunk.last ? kProgressPerFile : 0));
    if (!ok) fail("cannot write the archive: " + LastErrorText());
    return ok;
}

void ArchiveJob::writeAll() {
    for (;;) {
        std::shared_ptr<Chunk> chunk;
        {
            std::unique_lock lock(mutex_);
            WaitUntil(resultReady_, lock, [&] {
                return control_.stopping() || (!inOrder_.empty() && inOrder_.front()->done) ||
                       (readingDone_ && inOrder_.empty());
            });
            if (control_.stopping()) return;
            if (inOrder_.empty()) return;  // everything read has been written
            chunk = std::move(inOrder_.front());
            inOrder_.pop_front();
            if (chunk->data) bytesInOrder_ -= chunk->data->size();
            roomFree_.notify_one();
        }
        if (!writeChunk(*chunk)) return;
    }
}

void ArchiveJob::run(const std::string& comment) {
    // No exception may leave a thread: each role reports its failure and stops the others.
    auto guarded = [this](auto role) {
        try {
            role();
        } catch (const std::exception& e) {
            fail(e.what());
        } catch (...) {
            fail("unexpected error");
        }
    };
    std::thread reader([&] { guarded([this] { readAll(); }); });
    std::vector<std::thread> workers;
    for (int i = 0; i < workerCount_; ++i) workers.emplace_back([&] { guarded([this] { work(); }); });
    guarded([this] { writeAll(); });
    reader.join();
    for (auto& w : workers) w.join();
    if (control_.stopping()) return;

    std::uint64_t directoryOffset = out_.position();
    bool ok = true;
    for (const auto& r : records) ok = ok && out_.write(CentralHeader(r));
    std::uint64_t directorySize = out_.position() - directoryOffset;
    ok = ok && out_.write(EndRecords(records.size(), directoryOffset, directorySize, comment));
    ok = ok && out_.finish() && archive_.close();
    if (!ok) fail("cannot write the archive: " + LastErrorText());
}

// Archives `listing` when given, else the tree below `folder` walked now.
AddResult Archive(const std::string& folder, const FolderListing* listing, const std::string& archivePath, int level,
                  const std::string& comment, const Callbacks& callbacks, int threads, std::string_view password,
                  aes::KeyMemo* keys) {
    AddResult result;
    level = std::clamp(level, 0, 9);
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::min(16u, std::thread::hardware_concurrency())));

    JobControl control;
    std::unique_ptr<ArchiveJob> job;
    bool created = false;
    std::string failure = RunWhilePumping(control, callbacks, [&] {
        if (KindOf(folder) == PathKind::Missing) {
            result.error = "folder not found: " + folder;
            return;
        }
        std::string why;
        File archive = CreateForWriting(archivePath, &why);
        if (!archive.isOpen()) {
            result.error = "cannot create " + archivePath + ": " + why;
            return;
        }
        created = true;
        job = std::make_unique<ArchiveJob>(control, archive, level, threads, password, keys);
        const std::string archiveName = BaseName(archivePath);
        std::uint64_t total = 0;
        auto take = [&](const WalkItem& item) {
            if (control.stopping()) return false;
            if (item.kind == WalkKind::FolderError) job->leftOut.push_back(item.relative + "/");
            if (item.kind != WalkKind::File) return true;
            // An entry name has a 16-bit length: a longer one is left out, never cut.
            if (item.relative.size() > kMax16) {
                job->leftOut.push_back(item.relative);
                return true;
            }
            // The archive may be written inside the folder it saves: never pack it into itself.
            if (SameNameIgnoringCase(BaseName(item.path), archiveName) && SameFile(item.path, archivePath)) return true;
            SourceFile source;
            source.path = item.path;
            source.name = item.relative;
            source.size = item.size;
            source.modified = item.modified;
            source.attributes = item.attributes;
            source.store = level == 0 || IsStoredExtension(item.relative);
            source.zip64Local = item.size >= kZip64LocalFrom;
            total += item.size + kProgressPerFile;
            job->files.push_back(std::move(source));
            return true;
        };
        bool listed;
        if (listing) {
            listed = listing->listed;
            for (const WalkItem& item : listing->items)
                if (!take(item)) break;
        } else {
            listed = ForEachFile(folder, take);
        }
        if (control.stopping()) return;
        if (!listed) {
            result.error = "cannot list the folder " + folder;
            return;
        }
        control.total = total;
        job->run(comment);
    });

    if (job) {
        result.leftOut = std::move(job->leftOut);
        result.filesAdded = static_cast<int>(job->records.size());
        result.entries.reserve(job->records.size());
        for (const CentralRecord& record : job->records) result.entries.push_back({record.name, record.crc, record.size});
        if (result.error.empty()) result.error = job->error;
    }
    if (!failure.empty() && result.error.empty()) result.error = failure;
    result.cancelled = control.cancelled;
    result.ok = !result.cancelled && result.error.empty() && result.filesAdded > 0;
    if (!result.ok) {
        result.filesAdded = 0;
        result.entries.clear();
        if (result.error.empty() && !result.cancelled) result.error = "no file to archive";
        job.reset();  // closes the archive before it is removed
        if (created) RemoveFile(archivePath);
    }
    return result;
}

}  // namespace

AddResult AddFolder(const std::string& folder, const std::string& archivePath, int level, const std::string& comment,
                    const Callbacks& callbacks, int threads, std::string_view password, aes::KeyMemo* keys) {
    return Archive(folder, nullptr, archivePath, level, comment, callbacks, threads, password, keys);
}

AddResult AddFolder(const FolderListing& listing, const std::string& archivePath, int level, const std::string& comment,
                    const Callbacks& callbacks, int threads, std::string_view password, aes::KeyMemo* keys) {
    return Archive(listing.folder, &listing, archivePath, level, comment, callbacks, threads, password, keys);
}

}  // namespace bv::zip
