#pragma once
// A backup run writes every file under a temporary name (".part", and ".tmp" while a file is
// replaced) and gives the final names only once everything is on disk, just before the index.
// A run that was killed leaves only such names behind; the next run into the same folder
// removes them, but never the files of a run that is still working there.
#include <windows.h>

#include <string>
#include <string_view>

#include "win/unique_handle.h"

namespace bv {

// The temporary name of a member of a set while the run writes it.
std::string PartPath(const std::string& finalPath);

// True for a name that a backup run gives while it works: the run marker stem + ".part", or a
// member (stem + number + ".zip", ".reg", ".log", or the index stem + ".ini") + ".part" and/or
// ".tmp". The stem must end with "-" and at least ten digits, as set stems do.
bool IsRunLeftoverName(std::string_view name);

// Held open for as long as a run writes into its folder: "<stem>.part", deleted when the run
// ends (also by the system when the process is killed). A later run leaves alone the files of
// a run whose marker is still open.
class RunMarker {
public:
    RunMarker() = default;
    explicit RunMarker(const std::string& folder, const std::string& stem);
    RunMarker(RunMarker&&) = default;
    RunMarker& operator=(RunMarker&&) = default;
    bool held() const { return bool(file_); }

private:
    UniqueFile file_;
};

// Removes from `folder` what killed runs left there. Returns how many files were removed.
int RemoveRunLeftovers(const std::string& folder);

}  // namespace bv
