/*
 * Builds the command lines of the registry tool and runs them. ExportKey, ImportKeyFile and
 * DeleteKey each pass their parameters to RunRegistryTool, which gets the program to start from
 * RegistryToolFor and returns the result of the run. The description of the host is gathered anew
 * for each run.
 */
#include "engine/registry_tool.h"
#include "engine/command_line.h"
#include "engine/folders.h"
#include "engine/path_checks.h"
#include "engine/run_and_wait.h"
#include "win/text.h"

namespace bv {

namespace {
int RunRegistryTool(const std::string& parameters, std::string* failure) {
    ToolCommand command = RegistryToolFor(parameters);
    return RunAndWait(command.program, command.parameters, true, 0, failure);
}

// A failed query counts as not running under WOW64.
bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Asks for the system's own Windows folder, since on a terminal server GetWindowsDirectoryW may
// return one private to the user.
std::string WindowsFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    UINT n = GetSystemWindowsDirectoryW(buffer.data(), UINT(buffer.size()));
    if (n >= buffer.size()) {  // the size needed, terminator included
        buffer.resize(n);
        n = GetSystemWindowsDirectoryW(buffer.data(), UINT(buffer.size()));
    }
    // A call that failed or still did not fit leaves the text empty instead of padded with zeros.
    buffer.resize(n < buffer.size() ? n : 0);
    return WithTrailingSeparator(Narrow(buffer));
}
}  // namespace

RegistryToolHost CurrentRegistryToolHost() {
    RegistryToolHost host;
    host.systemFolder = GetSystemFolder();
    host.program64 = sizeof(void*) == 8;
    // Only a 32-bit build can run under WOW64, so a 64-bit one does not ask.
    host.wow64 = !host.program64 && RunsUnderWow64();
    if (host.wow64) host.windowsFolder = WindowsFolder();
    return host;
}

ToolCommand RegistryToolFor(const std::string& parameters) {
    return RegistryToolCommand(CurrentRegistryToolHost(), parameters);
}

std::string ExportParameters(const std::string& keyPath, const std::string& regFile) {
    return "EXPORT " + QuoteArgument(keyPath) + " " + QuoteArgument(regFile);
}

std::string ImportParameters(const std::string& regFile) { return "IMPORT " + QuoteArgument(regFile); }

// The /f switch drops the tool's confirmation question, which nobody could answer in a hidden run.
std::string DeleteParameters(const std::string& keyPath) { return "delete " + QuoteArgument(keyPath) + " /f"; }

int ExportKey(const std::string& keyPath, const std::string& regFile, std::string* failure) {
    if (FileExists(regFile)) {
        DeleteFileW(Widen(regFile).c_str());
        // Looks at the file rather than at DeleteFileW's result, so a file that vanished in the
        // meantime is no obstacle.
        if (FileExists(regFile)) return kRunFailed;
    }
    return RunRegistryTool(ExportParameters(keyPath, regFile), failure);
}

int ImportKeyFile(const std::string& regFile, std::string* failure) {
    return RunRegistryTool(ImportParameters(regFile), failure);
}

int DeleteKey(const std::string& keyPath, std::string* failure) {
    return RunRegistryTool(DeleteParameters(keyPath), failure);
}

}  // namespace bv
