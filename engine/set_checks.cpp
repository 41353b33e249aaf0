/*
 * Turns what the lower readers find in archives, exports and indexes into a verdict with words for
 * the user. An archive is checked by the zip verifier, with the caller's events passed in for
 * progress and cancelling. An export goes from its file through ReadExportBytes to
 * CheckExportBytes, which callers holding the bytes can use directly. A result starts out not
 * sound and becomes so only after the last test passes.
 */
#include "engine/set_checks.h"

#include "base/ansi_codec.h"
#include "base/file_io.h"
#include "base/reg_export_check.h"
#include "engine/crypt_msg.h"
#include "engine/engine_msg.h"
#include "engine/sealed_export.h"
#include "win/string_table.h"

namespace bv {

// `None` gives an empty text, so an empty answer means there is no fault to describe.
std::string ArchiveFaultText(const zip::ArchiveCheck& check) {
    switch (check.fault) {
        case zip::ArchiveFault::Missing: return LoadMsg(IDS_ARCHIVE_MISSING);
        case zip::ArchiveFault::Unreadable: return LoadMsg(IDS_ARCHIVE_UNREADABLE);
        case zip::ArchiveFault::EntryRefused: return FormatMsg(LoadMsg(IDS_ARCHIVE_ENTRY_REFUSED), {check.entry});
        case zip::ArchiveFault::EntryUnsupported: return FormatMsg(LoadMsg(IDS_ARCHIVE_ENTRY_UNSUPPORTED), {check.entry});
        case zip::ArchiveFault::EntryDamaged: return FormatMsg(LoadMsg(IDS_ARCHIVE_ENTRY_DAMAGED), {check.entry});
        case zip::ArchiveFault::EntryRepeated: return FormatMsg(LoadMsg(IDS_ARCHIVE_ENTRY_REPEATED), {check.entry});
        case zip::ArchiveFault::PasswordNeeded: return FormatMsg(LoadMsg(IDS_CRYPT_PASSWORD_NEEDED), {check.entry});
        case zip::ArchiveFault::PasswordWrong: return FormatMsg(LoadMsg(IDS_CRYPT_PASSWORD_WRONG), {check.entry});
        case zip::ArchiveFault::None: break;
    }
    return {};
}

FileCheck CheckArchiveFile(const std::string& path, std::optional<long long> expectedEntries, const RunEvents& events,
                           std::string_view password, zip::aes::KeyMemo* keys) {
    FileCheck result;
    // The verifier reports a percentage, hence the fixed maximum of 100 for the step bar.
    zip::ArchiveCheck check = zip::VerifyArchive(
        path, [&events] { return events.Cancelled(); }, [&events](int percent) { events.Step(percent, 100); }, password,
        keys);
    result.cancelled = check.cancelled;
    result.declaredSize = check.declaredSize;
    // Tested before soundness: a cancelled check returns with neither `sound` nor `why` set, so
    // callers must look at `cancelled` before they report a fault.
    if (check.cancelled) return result;
    if (!check.sound) {
        result.why = ArchiveFaultText(check);
        return result;
    }
    // Compared only once the archive is sound. With 12 expected and 11 found, the message gets 11
    // first, then 12. An expected count of 0 is still compared; leaving the value out skips the
    // test.
    if (expectedEntries && *expectedEntries != check.entries) {
        result.why = FormatMsg(LoadMsg(IDS_REASON_COUNT_DIFFERS), {std::to_string(check.entries), std::to_string(*expectedEntries)});
        return result;
    }
    result.sound = true;
    return result;
}

std::string SetIndexFaultText(const SetIndex& index) {
    switch (index.verdict) {
        case SetIndex::Verdict::Unreadable: return LoadMsg(IDS_REASON_INDEX_UNREADABLE);
        case SetIndex::Verdict::Empty: return LoadMsg(IDS_REASON_INDEX_EMPTY);
        case SetIndex::Verdict::BadEntry: return FormatMsg(LoadMsg(IDS_REASON_INDEX_BAD_ENTRY), {index.badEntry});
        // A missing index gets no words here, the same as a sound one, so an empty text alone does
        // not prove soundness.
        case SetIndex::Verdict::Missing:
        case SetIndex::Verdict::Sound: break;
    }
    return {};
}

FileCheck CheckExportFile(const std::string& path, const std::string& keyPath, std::string_view password) {
    FileCheck result;
    std::string bytes;
    bool sealed = false;
    switch (ReadExportBytes(path, password, bytes, sealed)) {
    // Readable bytes are not yet a sound export; their content decides. The other cases leave
    // `sound` false and only fill in the reason.
    case ExportRead::Read: return CheckExportBytes(bytes, keyPath);
    case ExportRead::Missing: result.why = LoadMsg(IDS_REASON_EXPORT_MISSING); break;
    case ExportRead::Unreadable: result.why = LoadMsg(IDS_REASON_EXPORT_UNREADABLE); break;
    case ExportRead::PasswordNeeded: result.why = FormatMsg(LoadMsg(IDS_CRYPT_PASSWORD_NEEDED), {path}); break;
    case ExportRead::PasswordWrong: result.why = FormatMsg(LoadMsg(IDS_CRYPT_PASSWORD_WRONG), {path}); break;
    case ExportRead::Damaged: result.why = FormatMsg(LoadMsg(IDS_ARCHIVE_ENTRY_DAMAGED), {path}); break;
    }
    return result;
}

FileCheck CheckExportBytes(const std::string& bytes, const std::string& keyPath) {
    FileCheck result;
    RegExportCheck check = CheckRegExport(bytes, keyPath, SystemAnsiCodec());
    if (check.sound) {
        result.sound = true;
    } else if (!check.badLine.empty()) {
        result.why = FormatMsg(LoadMsg(IDS_REASON_BAD_LINE), {check.badLine});
    } else if (!check.offendingKey.empty()) {
        result.foreignKey = check.offendingKey;
        result.why = FormatMsg(LoadMsg(IDS_REASON_FOREIGN_KEY), {check.offendingKey});
    } else {
        // Unsound with neither a line nor a key to name, so the general message has to do.
        result.why = LoadMsg(IDS_REASON_EXPORT_UNREADABLE);
    }
    return result;
}

}  // namespace bv
