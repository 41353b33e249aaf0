#pragma once
// Walks a folder tree the one way the whole program does it: every file, hidden and system
// files included, and never through a junction or symbolic link (such a link is reported
// as an item of its own and not entered). Used by the archive engine, by file counting
// before a backup and by the recursive folder delete.
#include <cstdint>
#include <functional>
#include <string>

namespace bv::zip {

enum class WalkKind {
    File,         // a regular file
    Link,         // junction or symbolic link (to a file or a folder): not followed; a delete
                  // removes the link itself (a folder link as a folder, linkToFolder true)
    Other,        // device, pipe, socket: neither read nor entered
    FolderEnd,    // a sub-folder, reported after everything inside it (not for the root)
    FolderError,  // a folder that could not be listed (its content is unknown)
};

struct WalkItem {
    WalkKind kind = WalkKind::File;
    std::string path;       // full path, platform separators
    std::string relative;   // path below the root, '/' between levels
    std::uint64_t size = 0;        // files only
    std::int64_t modified = 0;     // seconds since 1970 UTC, files only
    std::int64_t writeTime = 0;    // files only: last write, Windows file time (100 ns since 1601)
    std::int64_t changeTime = 0;   // files only: last change of data or attributes, same unit
    std::uint32_t attributes = 0;  // DOS attribute bits (Windows), 0 elsewhere
    bool linkToFolder = false;     // Link: the link stands where a folder would be
};

// Return false to stop the walk.
using WalkVisitor = std::function<bool(const WalkItem&)>;

// Asked about each sub-folder (kind FolderEnd, path and relative set) before it is entered:
// false leaves it out, neither entered nor reported.
using FolderFilter = std::function<bool(const WalkItem&)>;

// Visits the tree below `root` in depth-first order, folders reported after their content.
// Every file's size and times come from the folder's listing: no file is opened.
// Returns false if the root cannot be listed or the visitor stopped the walk.
bool ForEachFile(const std::string& root, const WalkVisitor& visitor);
bool ForEachFile(const std::string& root, const WalkVisitor& visitor, const FolderFilter& enter);

}  // namespace bv::zip
