#pragma once
// Where the update check looks and what it calls newer: the server's addresses, the
// updater's file name, and the version comparison. No Win32 here.
#include <string>
#include <string_view>

#include "update/update_descriptor.h"

namespace bv {

class IniDocument;

// The descriptor's place on every update server.
inline constexpr std::string_view kDescriptorPath = "/update/Brimvault.ini";
// Its detached signature lies beside it under the same name with this ending.
inline constexpr std::string_view kSignatureSuffix = ".sig";

// `serverBase` ("https://www.brimvault.org", a trailing "/" allowed) + the descriptor path.
std::string DescriptorUrl(std::string_view serverBase);
std::string SignatureUrl(std::string_view serverBase);

// True for an address the check may fetch from: "http://" or "https://" and a host.
bool IsUpdateServerAddress(std::string_view address);

// The server named by [General] UpdateServer= in the settings document, when it is a usable
// address; `builtIn` otherwise.
std::string UpdateServerFrom(const IniDocument& settings, std::string_view builtIn);

// The offered version is newer when it is greater part by part (major first).
bool IsNewerVersion(const Version& offered, const Version& running);

// Where the updater goes: `workFolder` (ending with a separator) + the program's file name
// with "_updater.exe" in place of its extension ("Brimvault.exe" -> "Brimvault_updater.exe").
std::string UpdaterPathFor(std::string_view workFolder, std::string_view programPath);

// The settings file of a program: its path with ".ini" in place of the extension.
std::string SettingsPathFor(std::string_view programPath);

}  // namespace bv
