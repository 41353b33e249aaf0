#pragma once
// How a running backup, verify or restore talks to its caller while it works: status text,
// the two progress bars, the cancel question and the few questions a run must ask. Every
// member may be left empty (nothing said, never cancelled, default answer). The engine calls
// them on the thread it runs on; a window caller posts them to its own thread.
#include <functional>
#include <string>

namespace bv {

// What to do with a folder that holds more files than one archive is allowed to take.
enum class FileLimitAnswer { Abort, Retry, Ignore };

struct RunEvents {
    std::function<void(const std::string& text)> status;
    // A maximum of 0 keeps the bar's current maximum and moves only the position.
    std::function<void(int position, int maximum)> stepProgress;
    std::function<void(int position, int maximum)> totalProgress;
    std::function<bool()> cancelRequested;
    // While true the run waits between blocks (the caller is asking whether to cancel).
    std::function<bool()> holdRequested;
    // Backup: `folder` holds `count` files, more than the limit. Empty: Ignore.
    std::function<FileLimitAnswer(const std::string& folder, long long count)> fileLimit;
    // Restore: a file was not written because one stood there (or could not be replaced).
    std::function<void(const std::string& fileName)> fileSkipped;

    void Status(const std::string& text) const { if (status) status(text); }
    void Step(int position, int maximum) const { if (stepProgress) stepProgress(position, maximum); }
    void Total(int position, int maximum) const { if (totalProgress) totalProgress(position, maximum); }
    bool Cancelled() const { return cancelRequested && cancelRequested(); }
    bool Held() const { return holdRequested && holdRequested(); }
};

}  // namespace bv
