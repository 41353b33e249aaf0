#pragma once
// Checking the files of a backup set without writing anything: an archive read whole (every
// entry inflated and its CRC compared), an export read back and parsed. A restore, a check of
// the set and the check after a backup all ask these.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/set_index.h"
#include "engine/run_events.h"
#include "zip/zip_verify.h"

namespace bv {

struct FileCheck {
    bool sound = false;
    bool cancelled = false;
    std::string why;         // what is wrong, in the user's words
    std::string foreignKey;  // an export: the first key it names that is not its own
    std::uint64_t declaredSize = 0;  // an archive: what its entries take once unpacked
};

// Words for what the archive reader found wrong.
std::string ArchiveFaultText(const zip::ArchiveCheck& check);

// The archive read whole; with `expectedEntries`, its entry count must be that. Progress goes
// to the step bar, cancel is asked between blocks.
// Entries of an encrypted set are read with `password`; `keys`, when given, holds the keys the
// backup derived while writing the archive (see zip::aes::KeyMemo).
FileCheck CheckArchiveFile(const std::string& path, std::optional<long long> expectedEntries, const RunEvents& events,
                           std::string_view password = {}, zip::aes::KeyMemo* keys = nullptr);

// Why an index that is there cannot stand for a set (unreadable, no entry, an entry naming a
// file outside its folder); "" for a sound one.
std::string SetIndexFaultText(const SetIndex& index);

// The export read back: the registry editor's header, `keyPath` itself as its first key, only
// keys below it after that, every value line well formed.
// An export kept encrypted (sealed_export.h) is decrypted with `password` first.
FileCheck CheckExportFile(const std::string& path, const std::string& keyPath, std::string_view password = {});

// The same check of an export's bytes already read.
FileCheck CheckExportBytes(const std::string& bytes, const std::string& keyPath);

}  // namespace bv
