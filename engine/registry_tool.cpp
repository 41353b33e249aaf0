#include "engine/registry_tool.h"
#include "engine/command_line.h"
#include "engine/folders.h"
#include "engine/path_checks.h"
#include "engine/run_and_wait.h"
#include "win/text.h"

namespace bv {

namespace {
int RunRegistryTool(const std::string& parameters, std::string* failure) {
    return RunAndWait(RegistryToolPath(), parameters, true, 0, failure);
}
}  // namespace

std::string RegistryToolPath() { return GetSystemFolder() + "reg.exe"; }

std::string ExportParameters(const std::string& keyPath, const std::string& regFile) {
    return "EXPORT " + QuoteArgument(keyPath) + " " + QuoteArgument(regFile);
}

std::string ImportParameters(const std::string& regFile) { return "IMPORT " + QuoteArgument(regFile); }

std::string DeleteParameters(const std::string& keyPath) { return "delete " + QuoteArgument(keyPath) + " /f"; }

int ExportKey(const std::string& keyPath, const std::string& regFile, std::string* failure) {
    if (FileExists(regFile)) {
        DeleteFileW(Widen(regFile).c_str());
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
