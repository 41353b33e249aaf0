/*
 * Builds a tree as one flat array whose links are array positions, so a node's number stays valid
 * while the array grows. AddRoot and AddEntry both go through Add, which links each new node
 * behind its parent's last child. Adding must end before DoneBuilding or Append, because neither
 * keeps the last-child table in step with the nodes. Children, SavedPath and Matching then only
 * follow the links, and Matching relies on each parent standing before its children.
 */
#include "base/saved_tree.h"

#include <algorithm>

#include "base/case_folding.h"
#include "base/path_text.h"

namespace bv {

namespace {

// `folded` must be folded by the caller already; only the name is folded here.
bool Holds(std::string_view name, std::string_view folded) {
    return folded.empty() || CaseFolded(name).find(folded) != std::string::npos;
}

}  // namespace

// Both arrays grow together, so one number finds a node in either. A parent of -1 makes a root,
// which is linked to nothing.
int SavedTree::Add(int parent, std::string name, bool folder) {
    const int node = int(nodes_.size());
    SavedNode added;
    added.name = std::move(name);
    added.parent = parent;
    added.folder = folder;
    nodes_.push_back(std::move(added));
    lastChild_.push_back(-1);
    if (parent >= 0) {
        int& last = lastChild_[std::size_t(parent)];
        // The remembered last child keeps siblings in the order they were added without walking
        // the chain for each new one.
        if (last < 0) nodes_[std::size_t(parent)].firstChild = node;
        else nodes_[std::size_t(last)].nextSibling = node;
        last = node;
    }
    return node;
}

int SavedTree::AddRoot(std::string savedFolder) {
    const int root = Add(-1, std::move(savedFolder), true);
    roots_.push_back(root);
    return root;
}

// For "a//b.txt" the levels are "a", an empty one that is skipped, and "b.txt", which becomes the
// file. For "a/" the loop ends after the folder, as nothing follows the slash.
void SavedTree::AddEntry(int root, std::string_view entryName, std::uint64_t size, std::int64_t modified) {
    int parent = root;
    std::size_t start = 0;
    while (start < entryName.size()) {
        std::size_t cut = entryName.find('/', start);
        const bool last = cut == std::string_view::npos;
        std::string_view level = entryName.substr(start, last ? std::string_view::npos : cut - start);
        start = last ? entryName.size() : cut + 1;
        if (level.empty()) continue;
        if (last) {
            const int file = Add(parent, std::string(level), false);
            nodes_[std::size_t(file)].size = size;
            nodes_[std::size_t(file)].modified = modified;
            return;
        }
        // The parent's number in the key keeps equal names in different folders apart: "3/docs"
        // and "8/docs" are two nodes. A level holds no "/", so two pairs cannot give the same key.
        std::string key = std::to_string(parent) + '/' + std::string(level);
        auto found = folders_.find(key);
        if (found == folders_.end()) found = folders_.emplace(std::move(key), Add(parent, std::string(level), true)).first;
        parent = found->second;
    }
}

void SavedTree::DoneBuilding() {
    // Swapping with an empty temporary releases the memory; clear() could keep it reserved.
    std::unordered_map<std::string, int>().swap(folders_);
    std::vector<int>().swap(lastChild_);
    nodes_.shrink_to_fit();
}

void SavedTree::Append(SavedTree&& part) {
    const std::int32_t base = std::int32_t(nodes_.size());
    // Links shift by the nodes already here: with 10 of them, link 2 becomes 12, while -1 still
    // means "none".
    auto moved = [base](std::int32_t at) { return at < 0 ? at : at + base; };
    nodes_.reserve(nodes_.size() + part.nodes_.size());
    for (SavedNode& node : part.nodes_) {
        node.parent = moved(node.parent);
        node.firstChild = moved(node.firstChild);
        node.nextSibling = moved(node.nextSibling);
        nodes_.push_back(std::move(node));
    }
    for (int root : part.roots_) roots_.push_back(root + base);
    // The names were moved out, so `part` is left as an empty tree rather than one of nameless
    // nodes.
    part = SavedTree();
}

std::vector<int> SavedTree::Children(int node) const {
    std::vector<int> children;
    for (int child = nodes_[std::size_t(node)].firstChild; child >= 0; child = nodes_[std::size_t(child)].nextSibling)
        children.push_back(child);
    return children;
}

std::string SavedTree::SavedPath(int node) const {
    std::vector<int> levels;
    // The walk goes from the node up to its root, so the levels are joined in reverse.
    for (int at = node; at >= 0; at = nodes_[std::size_t(at)].parent) levels.push_back(at);
    std::string path;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        // A root such as "C:\" already ends with a separator and gets no second one.
        if (!path.empty() && !IsPathSeparator(path.back())) path += '\\';
        path += nodes_[std::size_t(*it)].name;
    }
    if (nodes_[std::size_t(node)].folder) path = WithTrailingSeparator(path);
    return path;
}

std::vector<bool> SavedTree::Matching(std::string_view text) const {
    const std::string folded = CaseFolded(text);
    std::vector<bool> matching(nodes_.size(), folded.empty());
    if (folded.empty()) return matching;
    // Children always come after their parent: one pass from the end carries a match upwards.
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        // A root's own name is not tested, but it can still be marked by a child. Append shifts
        // parents and children alike, so the order this pass needs survives it.
        const SavedNode& node = nodes_[i];
        if (node.parent >= 0 && Holds(node.name, folded)) matching[i] = true;
        if (matching[i] && node.parent >= 0) matching[std::size_t(node.parent)] = true;
    }
    return matching;
}

}  // namespace bv
