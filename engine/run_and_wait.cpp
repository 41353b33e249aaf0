#include "engine/run_and_wait.h"
#include "engine/engine_msg.h"
#include "win/message_pump.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

constexpr DWORD kPollMs = 100;

// The program path starts the command line as the child sees it; quoted only when it holds
// blanks, so the child's first argument ends where the path ends.
std::wstring CommandLineOf(const std::string& program, const std::string& parameters) {
    std::wstring path = Widen(program);
    if (path.find_first_of(L" \t") != std::wstring::npos) path = L"\"" + path + L"\"";
    return path + L" " + Widen(parameters);
}

int WaitForExit(HANDLE process, int timeoutMs) {
    int waited = 0;
    for (;;) {
        if (timeoutMs > 0) {
            if (waited >= timeoutMs) {
                TerminateProcess(process, 0);
                WaitForSingleObject(process, 5000);  // let it release its files before callers go on
                return kRunFailed;
            }
            waited += int(kPollMs);
        }
        DWORD state = WaitForSingleObject(process, kPollMs);
        ProcessMessages();
        if (state == WAIT_FAILED) return kRunFailed;
        if (state == WAIT_OBJECT_0) {
            DWORD code = 0;
            if (!GetExitCodeProcess(process, &code)) return kRunFailed;
            return int(code);
        }
    }
}

}  // namespace

int RunAndWait(const std::string& program, const std::string& parameters, bool hidden, int timeoutMs,
               std::string* failure) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
        startup.wShowWindow = SW_HIDE;
        startup.hStdInput = nullptr;
        startup.hStdOutput = nullptr;
        startup.hStdError = nullptr;
    }
    std::wstring application = Widen(program);
    std::wstring commandLine = CommandLineOf(program, parameters);
    PROCESS_INFORMATION info{};
    // The program is named apart from the command line, so a path with blanks can never start
    // another program found at a prefix of it.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &info)) {
        if (failure) *failure = LoadMsg(IDS_CANNOT_RUN) + program;
        return kRunFailed;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    return WaitForExit(process.get(), timeoutMs);
}

}  // namespace bv
