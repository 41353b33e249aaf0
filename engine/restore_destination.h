#pragma once
// Which destination folders of an index file a restore may write into, and which it may
// empty first. Decided on what the paths mean, not on how they are written.
#include <cstdint>
#include <string>

namespace bv {

enum class DestinationVerdict {
    MayEmpty,      // an ordinary folder
    VolumeRoot,    // a drive, share or mounted-volume root: restored, never emptied
    HoldsBackups,  // the folder holding the set being restored, or one above it: never emptied
    Undecided,     // whether it holds the set cannot be told (the set's folder unknown or not
                   // resolvable): restored, never emptied
    NotAbsolute,   // empty, relative or unreadable: neither emptied nor written
};

struct Destination {
    std::string folder;  // the absolute form with a trailing "\" (empty for NotAbsolute)
    DestinationVerdict verdict = DestinationVerdict::NotAbsolute;
};

// `text`: the destination as the index file gives it. `backupFolder`: the folder of the index
// file being restored (made absolute against the current folder when it is relative; an empty
// one is unknown, so no destination may be emptied).
Destination JudgeDestination(const std::string& text, const std::string& backupFolder);

// True when `folder` (an absolute form) is the backup folder or lies below it, by its text or
// once links and substituted drives are resolved: what a restore writes never goes in there.
bool LiesWithin(const std::string& folder, const std::string& backupFolder);

// Bytes free to this user on the volume of `folder`, asked of its nearest level that exists
// (the folder itself may not be made yet). False when the volume cannot tell.
bool FreeBytesFor(const std::string& folder, std::uint64_t& bytes);

// The absolute form of a possibly relative path, against the current folder ("" when it has none).
std::string AbsoluteFolderOf(const std::string& path);

}  // namespace bv
