#pragma once
// The program file's four-part version and the label built from it.
#include <string>

namespace bv {

// Version of the given program file ("1.0.1.21"); throws std::runtime_error with the
// message "Les informations de version de sont pas inclues" when it has no version resource.
std::string FileVersionText(const std::wstring& path);

// Version of the running program file.
std::string ProgramVersion();
// The same, or "" when the program file has no version resource (for a log line).
std::string ProgramVersionOrNothing();

// "Version 1.0.1 Build: 21" for the version text "1.0.1.21".
std::string VersionLabel(const std::string& versionText);
std::string ProgramVersionLabel();

}  // namespace bv
