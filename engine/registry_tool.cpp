#include "engine/registry_tool.h"
#include "engine/command_line.h"
#include "engine/folders.h"
#include "engine/path_checks.h"
#include "engine/run_and_wait.h"
#include "win/text.h"

namespace bv {

namespace {
int RunRegistryTool(const std::string& parameters) {
    return RunAndWait(RegistryToolPath(), parameters, true, 0);
}
}  // namespace

std::string RegistryToolPath() { return GetSystemFolder() + "reg.exe"; }

std::string ExportParameters(const std::string& keyPath, const std::string& regFile) {
    return "EXPORT " + QuoteArgument(keyPath) + " " + QuoteArgument(regFile);
}

std::string ImportParameters(const std::string& regFile) { return "IMPORT " + QuoteArgument(regFile); }

std::string DeleteParameters(const std::string& keyPath) { return "delete " + QuoteArgument(keyPath) + " /f"; }

int ExportKey(const std::string& keyPath, const std::string& regFile) {
    if (FileExists(regFile)) {
        DeleteFileW(Widen(regFile).c_str());
        if (FileExists(regFile)) return kRunFailed;
    }
    return RunRegistryTool(ExportParameters(keyPath, regFile));
}

int ImportKeyFile(const std::string& regFile) { return RunRegistryTool(ImportParameters(regFile)); }

int DeleteKey(const std::string& keyPath) { return RunRegistryTool(DeleteParameters(keyPath)); }

}  // namespace bv
