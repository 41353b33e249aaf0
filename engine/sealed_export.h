#pragma once
// Registry exports of an encrypted set: each kept as the only entry of an archive in zip's AES
// format, under the export's own name, so that no byte of it lies in clear on the destination.
// Readers tell the two kinds apart by their first bytes.
#include <string>
#include <string_view>

namespace bv {

// Encrypts the export lying in clear at `clearPath` into `archivePath`, its entry named
// `entryName`. False with the reason in `why`.
bool SealExport(const std::string& clearPath, const std::string& entryName, const std::string& archivePath,
                std::string_view password, std::string& why, int level = 9);

enum class ExportRead { Read, Missing, Unreadable, PasswordNeeded, PasswordWrong, Damaged };

// The export's bytes as the registry tool wrote them: read as they lie, or decrypted (`sealed`
// then true) when the export is kept encrypted.
ExportRead ReadExportBytes(const std::string& path, std::string_view password, std::string& bytes, bool& sealed);

}  // namespace bv
