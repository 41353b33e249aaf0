// The part of the held folders that needs no system call of its own.
#include "open_folder.h"

namespace bv::zip {

// Holding a/b/c and entering a/b/d gives shared = 2: c is let go and only d is opened, inside b. A
// trailing '/' adds no level.
FolderOpening FolderChain::enter(std::string_view relative) {
    std::vector<std::string_view> levels;
    for (std::size_t start = 0; start < relative.size();) {
        std::size_t cut = relative.find('/', start);
        if (cut == std::string_view::npos) cut = relative.size();
        levels.push_back(relative.substr(start, cut - start));
        start = cut + 1;
    }
    std::size_t shared = 0;
    while (shared < levels.size() && shared < names_.size() && names_[shared] == levels[shared]) ++shared;
    names_.resize(shared);
    held_.resize(shared);
    for (std::size_t i = shared; i < levels.size(); ++i) {
        OpenFolder next;
        std::string name(levels[i]);
        FolderOpening opening = OpenSubFolder(current(), name, next);
        // The levels opened so far stay held, with names_ and held_ still in step, so a later
        // enter() can start from them.
        if (opening != FolderOpening::Opened) return opening;
        names_.push_back(std::move(name));
        held_.push_back(std::move(next));
    }
    return FolderOpening::Opened;
}

}  // namespace bv::zip
