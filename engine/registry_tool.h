#pragma once
// The three uses of the system's registry console tool (reg.exe): export a key with all its
// sub-keys and values to a .reg file, import such a file, delete a key. Each runs hidden, waits
// without time-out and returns the tool's exit code: 0 on success, kRunFailed (run_and_wait.h)
// when it could not be started.
#include "base/registry_command.h"

#include <string>

namespace bv {

// This program's place: its bitness, whether it runs under WOW64, the system and Windows folders.
RegistryToolHost CurrentRegistryToolHost();

// The tool and its parameters for this program (see RegistryToolCommand): always the 64-bit
// registry view on a 64-bit Windows, whichever build runs.
ToolCommand RegistryToolFor(const std::string& parameters);

// The parameters of each command line; every key path and file path is quoted so that blanks,
// a closing "\" and double quotes reach the tool unchanged.
std::string ExportParameters(const std::string& keyPath, const std::string& regFile);
std::string ImportParameters(const std::string& regFile);
std::string DeleteParameters(const std::string& keyPath);

// Removes an existing regFile first: the tool would otherwise ask whether to overwrite it and,
// with no input to read, wait forever. When the old file cannot be removed, the tool is not
// run and the result is kRunFailed.
// `failure`, when given, receives the message of a tool that could not be started.
int ExportKey(const std::string& keyPath, const std::string& regFile, std::string* failure = nullptr);
int ImportKeyFile(const std::string& regFile, std::string* failure = nullptr);
int DeleteKey(const std::string& keyPath, std::string* failure = nullptr);

}  // namespace bv
