// bvdrive: works the windows of a program under test from outside, as a user would.
// Reads one request per line on standard input and answers one JSON line per request:
// {"ok":true,"value":...} or {"ok":false,"error":"..."}.
#include "commands.h"
#include "json.h"
#include "protocol.h"

#include <windows.h>

#include <exception>

int main() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // A message queue of our own: attaching to the program's input (focus, key state) needs one.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    while (auto line = bvdrive::ReadRequestLine()) {
        if (line->empty()) continue;
        auto request = bvdrive::SplitRequest(*line);
        if (request[0] == "quit") {
            bvdrive::WriteAnswerLine(bvdrive::JsonObject().Add("ok", true).Str());
            break;
        }
        std::string answer;
        try {
            answer = bvdrive::JsonObject().Add("ok", true).Raw("value", bvdrive::RunCommand(request)).Str();
        } catch (const std::exception& e) {
            answer = bvdrive::JsonObject().Add("ok", false).Add("error", e.what()).Str();
        }
        bvdrive::WriteAnswerLine(answer);
    }
    return 0;
}
