#pragma once
// What a backup set holds, read from its index file and its archives' directories without
// unpacking anything: the saved folders with their archives, the saved keys with their exports.
// The browse window and the command line's contents listing read it; a restore of picked files
// uses the same lists.
#include <cstdint>
#include <string>
#include <vector>

#include "zip/zip_directory.h"

namespace bv {

struct SavedFolderFile {
    std::string source;       // the folder as the index file gives it
    std::string archivePath;  // its archive beside the index file
};

struct SavedKeyFile {
    std::string keyPath;
    std::string exportPath;
};

struct SetFiles {
    bool indexFound = false;
    std::string fault;  // why the index cannot stand for a set (nothing is listed then)
    std::string backupFolder;  // the index file's folder, with its trailing "\"
    std::vector<SavedFolderFile> folders;  // in the order of the index file
    std::vector<SavedKeyFile> keys;
    bool incremental = false;  // a set of only what changed: its files are read through its list
};

// The set's folders and keys, from its index file (engine/set_model.h's OpenSet): none when the
// index names a file outside its folder.
SetFiles ReadSetFiles(const std::string& indexPath);

// An archive's central directory (engine/set_model.h's ReadArchive); false with a reason when it
// cannot be read.
bool ReadArchiveDirectory(const std::string& archivePath, zip::Directory& directory, std::string& error);

// A moment (seconds since 1970, UTC) on the local clock: "2026-12-17 09:30:05".
std::string LocalTimeText(std::int64_t unixTime);

// Size and modified time of a file (for a key's export); false when it is not there.
bool FileSizeAndTime(const std::string& path, std::uint64_t& size, std::int64_t& unixTime);

}  // namespace bv
