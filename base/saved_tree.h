#pragma once
// The folders and files of a set's archives as a tree, for the browse window: one small node per
// folder and file (its last name, size, modified time and links to its parent, first child and
// next sibling), built once from the archives' directories. Portable.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bv {

struct SavedNode {
    std::string name;  // the last level; a root holds the saved folder as the index file gives it
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
    std::int32_t parent = -1;
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
    bool folder = false;
};

class SavedTree {
public:
    // A saved folder: the root of its archive's entries.
    int AddRoot(std::string savedFolder);
    // An entry of the root's archive ('/' between levels); its folders are made as needed. Folder
    // entries (ending in '/') make the folder only; empty levels are passed over.
    void AddEntry(int root, std::string_view entryName, std::uint64_t size, std::int64_t modified);
    // Frees what building needed.
    void DoneBuilding();
    // Takes every node of `part` (done building), its roots after this tree's: a tree built
    // elsewhere (one archive's, read on another thread) joins this one.
    void Append(SavedTree&& part);

    const SavedNode& operator[](int node) const { return nodes_[std::size_t(node)]; }
    int Count() const { return int(nodes_.size()); }
    const std::vector<int>& Roots() const { return roots_; }
    std::vector<int> Children(int node) const;

    // The node's saved path: the saved folder and the levels below it, "\" between them; a
    // folder ends with "\" (base/restore_pick.h takes it as a pick).
    std::string SavedPath(int node) const;

    // For each node, whether its name or one below it holds `text` (letters without regard to
    // case, base/case_folding.h); roots count only through what lies below them. Empty text: every node.
    std::vector<bool> Matching(std::string_view text) const;

private:
    int Add(int parent, std::string name, bool folder);
    std::vector<SavedNode> nodes_;
    std::vector<int> roots_;
    std::vector<int> lastChild_;                   // while building: where the next child goes
    std::unordered_map<std::string, int> folders_;  // while building: "<parent>/<name>" -> folder
};

}  // namespace bv
