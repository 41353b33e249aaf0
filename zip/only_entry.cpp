/*
 * Both archive functions parse the directory, then run an EntryDecoder through a ReadWindow, with
 * one callback that never cancels and one that ignores progress. ReadOnlyEntry decodes the single
 * entry into the caller's string, which is left empty on every result but Read. CheckPassword only
 * prepares entries, without asking for their data, and stops at the first AES entry that gives a
 * clear answer.
 */
#include "only_entry.h"

#include "entry_decoder.h"
#include "file_system.h"
#include "read_window.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "aes_format.h"

namespace bv::zip {

namespace {

constexpr std::uint64_t kLargestHeld = 1ull << 30;

}  // namespace

OnlyEntry ReadOnlyEntry(const std::string& archivePath, std::string_view password, std::string& data) {
    data.clear();
    File archive = OpenForReading(archivePath);
    Directory directory;
    std::string error;
    std::uint64_t size = 0;
    if (!archive.isOpen() || !ReadDirectory(archive, directory, error) || directory.entries.size() != 1 ||
        !archive.size(size))
        return OnlyEntry::Unreadable;
    const DirectoryEntry& entry = directory.entries.front();
    // The declared size is tested before reserve() below, so a huge claim is refused instead of
    // allocated; exactly 1 GiB still passes.
    if (entry.size > kLargestHeld) return OnlyEntry::Damaged;
    ReadWindow window(archive, size);
    EntryDecoder decoder(window, [] { return false; }, [](std::uint64_t) {}, password);
    data.reserve(static_cast<std::size_t>(entry.size));
    EntryData result = decoder.decode(
        entry,
        [&](const unsigned char* bytes, std::size_t n) {
            data.append(reinterpret_cast<const char*>(bytes), n);
            return true;
        },
        true);
    switch (result) {
    case EntryData::Sound: return OnlyEntry::Read;
    case EntryData::Unsupported: data.clear(); return OnlyEntry::Unsupported;
    case EntryData::PasswordNeeded: data.clear(); return OnlyEntry::PasswordNeeded;
    case EntryData::PasswordWrong: data.clear(); return OnlyEntry::PasswordWrong;
    case EntryData::Damaged:
    case EntryData::Cancelled:
    case EntryData::SinkFailed: break;
    }
    // The sink may already have appended part of the entry before the failure showed.
    data.clear();
    return OnlyEntry::Damaged;
}

PasswordCheck CheckPassword(const std::string& archivePath, std::string_view password) {
    File archive = OpenForReading(archivePath);
    Directory directory;
    std::string error;
    std::uint64_t size = 0;
    if (!archive.isOpen() || !ReadDirectory(archive, directory, error) || !archive.size(size))
        return PasswordCheck::NotEncrypted;
    ReadWindow window(archive, size);
    EntryDecoder decoder(window, [] { return false; }, [](std::uint64_t) {}, password);
    for (const DirectoryEntry& entry : directory.entries) {
        // Entries of any other coding are passed over, so an archive without AES entries ends as
        // NotEncrypted.
        if (aes::CodingOf(entry) != aes::Coding::Aes) continue;
        switch (decoder.prepare(entry)) {
        case EntryData::Sound: return PasswordCheck::Fits;
        case EntryData::PasswordNeeded: return PasswordCheck::Needed;
        case EntryData::PasswordWrong: return PasswordCheck::Wrong;
        default: continue;  // damaged: the next one tells
        }
    }
    return PasswordCheck::NotEncrypted;
}

// An archive without entries starts with its end record, not a local header, so it gives false.
bool LooksLikeZip(std::string_view bytes) { return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

}  // namespace bv::zip
