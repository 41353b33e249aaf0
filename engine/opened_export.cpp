/*
 * Reads the export into memory and checks its keys there, before a clear copy of an encrypted one
 * is written to disk; if that copy fails, the object is unsound.
 */
#include "engine/opened_export.h"

#include <algorithm>

#include "base/file_io.h"
#include "base/path_text.h"
#include "engine/sealed_export.h"
#include "engine/set_checks.h"

namespace bv {

OpenedExport::OpenedExport(const std::string& exportPath, const std::string& keyPath, std::string_view password) {
    clearPath_ = exportPath;
    std::string bytes;
    bool sealed = false;
    if (ReadExportBytes(exportPath, password, bytes, sealed) == ExportRead::Read) {
        const FileCheck check = CheckExportBytes(bytes, keyPath);
        foreignKey_ = check.foreignKey;
        sound_ = check.sound;
    }
    // An export that was not sealed needs no copy, so clearPath_ stays the original path.
    if (sound_ && sealed) {
        clear_.emplace(ExtractFileName(exportPath));
        sound_ = clear_->ok() && !ReplaceFileContents(clear_->path(), bytes);
        clearPath_ = clear_->path();
    }
    std::fill(bytes.begin(), bytes.end(), '\0');
}

}  // namespace bv
