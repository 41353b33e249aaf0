/*
 * Reads a file's version resource and formats it as four dotted numbers or as a label with the
 * last number as the build. FileVersionText throws when there is no version, and
 * ProgramVersionLabel lets that through, while ProgramVersionOrNothing turns it into an empty
 * text.
 */
#include "shell/program_version.h"

#include <windows.h>
#include <stdexcept>
#include <vector>

#include "shell/main_msg.h"
#include "win/program_path.h"
#include "win/text.h"
#include "win/string_table.h"

namespace bv {

std::string FileVersionText(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // A size of 0 stops the chain before the empty block is used. `info` points into `block`, so
    // it is valid only as long as that is.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) {
        std::string message = LoadMsg(IDS_NO_VERSION_INFO);
        throw std::runtime_error(message.empty() ? "Les informations de version de sont pas inclues" : message);
    }
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

std::string ProgramVersion() { return FileVersionText(Widen(ProgramPath())); }

std::string VersionLabel(const std::string& versionText) {
    size_t cut = versionText.rfind('.');
    if (cut == std::string::npos) return "Version " + versionText;
    return "Version " + versionText.substr(0, cut) + " Build: " + versionText.substr(cut + 1);
}

std::string ProgramVersionLabel() { return VersionLabel(ProgramVersion()); }

std::string ProgramVersionOrNothing() {
    try {
        return ProgramVersion();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace bv
