/*
 * Checks a tree of saved folders and files held as numbered nodes. AddRoot and AddEntry build it
 * from archive entry names, and DoneBuilding closes a tree built this way before it is queried or
 * joined to another by Append. Append moves the nodes of one tree behind those already in the
 * other. Matching answers with one flag per node number, so its tests rely on the order in which
 * nodes were created.
 */
#include "base/saved_tree.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

std::vector<std::string> NamesOf(const SavedTree& tree, const std::vector<int>& nodes) {
    std::vector<std::string> names;
    for (int node : nodes) names.push_back(tree[node].name);
    return names;
}

// Folders are made when an entry first names them and are then shared: Projets/a/b/plan.txt makes
// Projets, a and b, and Projets/notes.txt adds only its file. Children come in order of first
// appearance, neither sorted nor folders first.
TEST(SavedTree, EntriesBecomeFoldersAndFilesWithTheirSavedPaths) {
    SavedTree tree;
    const int root = tree.AddRoot("C:\\Users\\me\\Documents");
    tree.AddEntry(root, "rapport.docx", 4200, 1700000000);
    tree.AddEntry(root, "Projets/a/b/plan.txt", 10, 1700000002);
    tree.AddEntry(root, "Projets/notes.txt", 3, 0);
    // The closing slash marks a folder entry, so an empty folder is not lost.
    tree.AddEntry(root, "Projets/vide/", 0, 0);
    tree.DoneBuilding();
    EXPECT_EQ(NamesOf(tree, tree.Children(root)), (std::vector<std::string>{"rapport.docx", "Projets"}));
    const int projets = tree.Children(root)[1];
    EXPECT_TRUE(tree[projets].folder);
    EXPECT_EQ(NamesOf(tree, tree.Children(projets)), (std::vector<std::string>{"a", "notes.txt", "vide"}));
    EXPECT_EQ(tree.SavedPath(projets), "C:\\Users\\me\\Documents\\Projets\\");
    const int plan = tree.Children(tree.Children(tree.Children(projets)[0])[0])[0];
    EXPECT_EQ(tree.SavedPath(plan), "C:\\Users\\me\\Documents\\Projets\\a\\b\\plan.txt");
    EXPECT_EQ(tree[plan].size, 10u);
    EXPECT_EQ(tree[plan].modified, 1700000002);
    EXPECT_EQ(tree.SavedPath(root), "C:\\Users\\me\\Documents\\");
    EXPECT_EQ(tree.Count(), 8);  // the root, Projets, a, b, vide and three files
}

// Archives read one by one elsewhere join the tree as they come, each under its own root.
TEST(SavedTree, PartsBuiltApartJoinInTheirOrder) {
    // Each part has four nodes: root, a, b.txt and c.txt. The second part's numbers therefore move
    // up by 4: its root becomes node 4, and the links to its children must move along.
    SavedTree tree;
    for (const char* folder : {"C:\\Un\\", "D:\\Deux\\"}) {
        SavedTree part;
        const int root = part.AddRoot(folder);
        part.AddEntry(root, "a/b.txt", 5, 0);
        part.AddEntry(root, "c.txt", 7, 0);
        part.DoneBuilding();
        tree.Append(std::move(part));
        // Reading the tree after the move is intended: Append must leave it empty.
        EXPECT_EQ(part.Count(), 0);
    }
    ASSERT_EQ(tree.Roots().size(), 2u);
    EXPECT_EQ(tree.Count(), 8);
    const int second = tree.Roots()[1];
    EXPECT_EQ(second, 4);
    EXPECT_EQ(NamesOf(tree, tree.Children(second)), (std::vector<std::string>{"a", "c.txt"}));
    const int a = tree.Children(second)[0];
    EXPECT_EQ(tree.SavedPath(tree.Children(a)[0]), "D:\\Deux\\a\\b.txt");
    EXPECT_EQ(tree[tree.Children(a)[0]].size, 5u);
    EXPECT_EQ(tree.SavedPath(tree.Children(tree.Roots()[0])[1]), "C:\\Un\\c.txt");
    // The filter finds nodes 2 and 6; 0, 1, 4 and 5 are set as the folders above them.
    const std::vector<bool> matching = tree.Matching("B.TXT");
    EXPECT_EQ(matching, (std::vector<bool>{true, true, true, false, true, true, true, false}));
}

TEST(SavedTree, AFilterKeepsMatchesAndTheFoldersAboveThem) {
    SavedTree tree;
    const int root = tree.AddRoot("C:\\D\\");
    tree.AddEntry(root, "x/y/Rapport.txt", 1, 0);
    tree.AddEntry(root, "x/z.txt", 1, 0);
    tree.AddEntry(root, "w.txt", 1, 0);
    tree.DoneBuilding();
    // Only Rapport.txt contains the text; y, x and the root are set so that the file can be
    // reached, while z.txt beside y stays out.
    std::vector<bool> matching = tree.Matching("RAPP");
    std::vector<std::string> kept;
    for (int i = 0; i < tree.Count(); ++i)
        if (matching[std::size_t(i)]) kept.push_back(tree[i].name);
    EXPECT_EQ(kept, (std::vector<std::string>{"C:\\D\\", "x", "y", "Rapport.txt"}));
    EXPECT_EQ(tree.Matching("").size(), std::size_t(tree.Count()));
}

// Nodes are numbered as created: 0 the root, 1 élodie, 2 Été.txt, 3 Папка, 4 Файл.txt, 5 w.txt.
// Folding ASCII letters alone would miss both ÉTÉ and ФАЙЛ.
TEST(SavedTree, AFilterFoldsEveryLetter) {
    SavedTree tree;
    const int root = tree.AddRoot("C:\\D\\");
    tree.AddEntry(root, "élodie/Été.txt", 1, 0);
    tree.AddEntry(root, "Папка/Файл.txt", 1, 0);
    tree.AddEntry(root, "w.txt", 1, 0);
    tree.DoneBuilding();
    for (const char* filter : {"ÉTÉ", "été.T"}) {
        std::vector<bool> matching = tree.Matching(filter);
        EXPECT_TRUE(matching[1] && matching[2]) << filter;  // élodie, Été.txt
        EXPECT_FALSE(matching[3] || matching[4] || matching[5]) << filter;
    }
    EXPECT_TRUE(tree.Matching("ÉLODIE")[1]);
    std::vector<bool> matching = tree.Matching("ФАЙЛ");
    EXPECT_TRUE(matching[3] && matching[4]);  // Папка, Файл.txt
    EXPECT_FALSE(matching[1] || matching[2] || matching[5]);
}

// Every node of a large tree pays for a field added to SavedNode, so the limit is on the struct
// itself.
TEST(SavedTree, AFileTakesLittleMemory) {
    // What each file costs in the tree (names of up to 15 bytes stay inside the node).
    EXPECT_LE(sizeof(SavedNode), 72u);
}

}  // namespace
}  // namespace bv
