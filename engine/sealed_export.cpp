/*
 * Packs one file into an archive as its single entry, and reads an export back by looking at its
 * content, so a caller can hand over either kind.
 */
#include "engine/sealed_export.h"

#include "base/file_io.h"
#include "zip/only_entry.h"
#include "zip/zip_engine.h"

namespace bv {

bool SealExport(const std::string& clearPath, const std::string& entryName, const std::string& archivePath,
                std::string_view password, std::string& why, int level) {
    zip::FolderListing listing;
    std::size_t cut = clearPath.find_last_of("\\/");
    // The separator stays in the folder: "C:\T\k.reg" gives "C:\T\". A bare name has none, so the
    // current folder stands in.
    listing.folder = cut == std::string::npos ? std::string(".") : clearPath.substr(0, cut + 1);
    listing.listed = true;
    zip::WalkItem item;
    item.kind = zip::WalkKind::File;
    item.path = clearPath;
    item.relative = entryName;
    listing.items.push_back(item);
    zip::AddResult added = zip::AddFolder(listing, archivePath, level, {}, {}, 1, password);
    // Being ok is not enough: the export itself must have gone in, so a call that added no file or
    // left one out counts as a failure here.
    if (added.ok && added.filesAdded == 1 && added.leftOut.empty()) return true;
    why = added.error;
    return false;
}

ExportRead ReadExportBytes(const std::string& path, std::string_view password, std::string& bytes, bool& sealed) {
    sealed = false;
    if (!FileExists(path)) return ExportRead::Missing;
    auto content = ReadWholeFile(path);
    if (!content) return ExportRead::Unreadable;
    if (!zip::LooksLikeZip(*content)) {
        bytes = std::move(*content);
        return ExportRead::Read;
    }
    // Set before decrypting, so it is also true when the password is missing or wrong or the entry
    // is damaged.
    sealed = true;
    switch (zip::ReadOnlyEntry(path, password, bytes)) {
    case zip::OnlyEntry::Read: return ExportRead::Read;
    case zip::OnlyEntry::PasswordNeeded: return ExportRead::PasswordNeeded;
    case zip::OnlyEntry::PasswordWrong: return ExportRead::PasswordWrong;
    case zip::OnlyEntry::Unreadable: return ExportRead::Unreadable;
    case zip::OnlyEntry::Damaged:
    case zip::OnlyEntry::Unsupported: break;
    }
    return ExportRead::Damaged;
}

}  // namespace bv
