#pragma once
// A folder held open while files are written into it, so that what was checked once stays
// true for the whole extraction. On POSIX every child is made relative to the open folder
// (the *at calls), which reach the folder itself even if its path has since been turned into
// a link. On Windows the folder is held without sharing deletion: while held it cannot be
// renamed, removed or exchanged for a junction, so paths below a held folder lead where they
// say. A link found where a sub-folder is expected is never entered.
#include "file_system.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bv::zip {

class OpenFolder {
public:
    OpenFolder() = default;
    OpenFolder(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
        other.handle_ = File::kInvalid;
    }
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return handle_ != File::kInvalid; }
    std::intptr_t handle() const { return handle_; }
    const std::string& path() const { return path_; }  // the path it was opened by (for messages)

private:
    std::intptr_t handle_ = File::kInvalid;
    std::string path_;
};

// The base folder of an extraction, taken as given (when it is itself a link, the user chose it).
OpenFolder OpenBaseFolder(const std::string& path);

enum class FolderOpening { Opened, Link, Failed };
// Opens the sub-folder `name` of `parent`, making it first when nothing stands there.
// Link: a symbolic link or junction stands there (never followed); Failed: a file stands
// there or the folder cannot be made or opened.
FolderOpening OpenSubFolder(const OpenFolder& parent, const std::string& name, OpenFolder& out);

// Creates the file `name` in `folder`; nothing may stand there yet (a link counts as
// something). On failure `exists` tells whether something stood there.
File CreateNewIn(const OpenFolder& folder, const std::string& name, bool& exists);
PathKind KindIn(const OpenFolder& folder, const std::string& name);
bool RemoveIn(const OpenFolder& folder, const std::string& name);
// Renames `from` to `to` inside the folder, replacing a file there (also a read-only one).
bool MoveReplacingIn(const OpenFolder& folder, const std::string& from, const std::string& to);
void SetDosAttributesIn(const OpenFolder& folder, const std::string& name, std::uint32_t attributes);

// The chain of held folders from the base down to the folder one thread writes into; moving
// to a neighbouring folder keeps the levels they share open.
class FolderChain {
public:
    explicit FolderChain(const OpenFolder& base) : base_(base) {}
    // Holds the folders of `relative` ('/' between levels, empty for the base), making the
    // missing ones.
    FolderOpening enter(std::string_view relative);
    const OpenFolder& current() const { return held_.empty() ? base_ : held_.back(); }

private:
    const OpenFolder& base_;
    std::vector<std::string> names_;
    std::vector<OpenFolder> held_;
};

}  // namespace bv::zip
