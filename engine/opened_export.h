#pragma once
// A key's export made ready for the registry tool or for a copy: read as it lies, or
// decrypted when the set keeps it encrypted, and checked to hold only its own key. The clear
// text of an encrypted export lies in a file that only the user can open, overwritten and
// removed with this object; the export itself is never decrypted in place.
#include <optional>
#include <string>
#include <string_view>

#include "engine/private_file.h"

namespace bv {

class OpenedExport {
public:
    OpenedExport(const std::string& exportPath, const std::string& keyPath, std::string_view password);
    OpenedExport(const OpenedExport&) = delete;
    OpenedExport& operator=(const OpenedExport&) = delete;

    // Sound: the export in clear is at clearPath() and holds only its key.
    bool sound() const { return sound_; }
    // The first key an unsound export names that is not its own; empty for one that is
    // missing, unreadable, damaged or malformed (an encrypted one that does not open included).
    const std::string& foreignKey() const { return foreignKey_; }
    // The export in clear: the export itself, or the private copy of an encrypted one.
    const std::string& clearPath() const { return clearPath_; }

private:
    bool sound_ = false;
    std::string foreignKey_;
    std::optional<PrivateTempFile> clear_;
    std::string clearPath_;
};

}  // namespace bv
