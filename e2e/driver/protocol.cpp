/*
 * Moves requests and answers over the standard handles with plain ReadFile and WriteFile.
 * ReadRequestLine hands out a line with its escapes still in place, and SplitRequest resolves them
 * while it cuts the fields.
 */
#include "protocol.h"

#include <windows.h>

namespace bvdrive {

std::vector<std::string> SplitRequest(const std::string& line) {
    // Starting with one field means that even an empty line yields a first field to look at.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Reached when a character follows; a backslash at the very end of the line is kept as
            // itself.
            char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::optional<std::string> ReadRequestLine() {
    // One read may bring several lines or part of one; the remainder waits here for the next call.
    static std::string pending;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        char buf[4096];
        DWORD got = 0;
        if (!ReadFile(in, buf, sizeof buf, &got, nullptr) || got == 0) {
            // A last line without a line feed is still delivered; the call after it reports the
            // end.
            if (pending.empty()) return std::nullopt;
            std::string line;
            line.swap(pending);
            return line;
        }
        pending.append(buf, got);
    }
}

void WriteAnswerLine(const std::string& json) {
    std::string line = json + "\n";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        DWORD done = 0;
        // A write may take part of the data, hence the loop; on failure the rest of the answer is
        // dropped.
        if (!WriteFile(out, p, static_cast<DWORD>(left), &done, nullptr) || done == 0) return;
        p += done;
        left -= done;
    }
    FlushFileBuffers(out);
}

}  // namespace bvdrive
