#include "engine/opened_export.h"

#include <algorithm>

#include "base/file_io.h"
#include "base/path_text.h"
#include "engine/sealed_export.h"

namespace bv {

OpenedExport::OpenedExport(const std::string& exportPath, const std::string& keyPath, std::string_view password) {
    std::string bytes;
    bool sealed = false;
    if (ReadExportBytes(exportPath, password, bytes, sealed) == ExportRead::Read) check_ = CheckExportBytes(bytes, keyPath);
    else check_ = CheckExportFile(exportPath, keyPath, password);
    if (check_.sound && sealed) {
        clear_.emplace(ExtractFileName(exportPath));
        if (!clear_->ok() || ReplaceFileContents(clear_->path(), bytes)) check_.sound = false;
    }
    std::fill(bytes.begin(), bytes.end(), '\0');
    clearPath_ = clear_ ? clear_->path() : exportPath;
}

}  // namespace bv
