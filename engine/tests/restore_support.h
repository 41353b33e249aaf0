#pragma once
// Helpers of the backup set and restore tests: the folders the fixture script prepared, small
// files, index files and the status lines the engine reports.
#include <functional>
#include <string>
#include <vector>

namespace bv::test {

// The Windows path (Z:\...) of a Unix path, as Wine maps the Unix root to drive Z:.
std::string WindowsPathOfUnix(const std::string& unixPath);

// Folder made by restore_fixture.sh (trailing "\"), or "" when the test runs without it.
std::string FixtureFolder();

// The desktop trash folder ("...\Trash\files\") where Wine's recycle bin puts things.
std::string TrashFilesFolder();

bool PathExists(const std::string& path);
// Removes a file or a folder with everything in it; links are removed, not entered.
void RemoveTree(const std::string& path);
bool IsFolder(const std::string& path);

// An index file with General Name and Date and the given Dirs and Keys lines ("key=value").
void WriteIndexFile(const std::string& path, const std::vector<std::string>& dirs,
                    const std::vector<std::string>& keys, const std::string& name = "Sauvegarde-Brimvault",
                    const std::string& date = "14/12/2008 13:40:05");

// Records every status line of a run: hand Sink() to the run's events.
class StatusLog {
public:
    std::function<void(const std::string& text)> Sink();
    std::vector<std::string> lines() const { return lines_; }
    bool Contains(const std::string& prefix) const;
    // Called with each line once it is recorded (a test may cancel the run there).
    std::function<void(const std::string& text)> onLine;

private:
    std::vector<std::string> lines_;
};

}  // namespace bv::test
