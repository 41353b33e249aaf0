/*
 * Selects saved files and registry keys by the picks a user names, and works out where they go
 * when restored. PickTakes judges one full saved path, AnyPickTakes does so for a list, and
 * PickMayReach asks beforehand whether an archive's folder could hold a match. SavedPathOf
 * supplies such full paths by joining an archive's folder with an entry. The remaining functions
 * name the results: a second copy beside an existing file, or a subfolder under another target.
 */
#include "base/restore_pick.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(RestorePick, PicksTakeWhatTheyNameAndWhatLiesBelow) {
    struct Case {
        const char* pick;
        const char* saved;
        bool takes;
    };
    // Comparison goes level by level, so Projets does not take Projets2, and a pick deeper than
    // the saved path takes nothing. A question mark stands for one letter, not one byte: "?t?.txt"
    // fits ÉTÉ.txt though each É is two bytes in UTF-8. Folding maps one letter to one letter, so
    // the Kelvin sign equals k, but ß does not equal SS. A star in a middle level, as in
    // Docu*\rapport.docx, is not a pattern. A lone backslash holds no level and takes nothing,
    // like the empty pick.
    const Case cases[] = {
        // a file, named as saved, in any case, with either separator
        {"C:\\Users\\me\\Documents\\rapport.docx", "C:\\Users\\me\\Documents\\rapport.docx", true},
        {"c:/users/ME/documents/RAPPORT.DOCX", "C:\\Users\\me\\Documents\\rapport.docx", true},
        {"C:\\Users\\me\\Documents\\rapport.docx", "C:\\Users\\me\\Documents\\rapport.docx.bak", false},
        {"C:\\Users\\me\\Documents\\rapport", "C:\\Users\\me\\Documents\\rapport.docx", false},
        // a folder takes everything below it, with or without its trailing separator
        {"C:\\Users\\me\\Documents\\Projets\\", "C:\\Users\\me\\Documents\\Projets\\a\\b\\c.txt", true},
        {"C:\\Users\\me\\Documents\\Projets", "C:\\Users\\me\\Documents\\Projets\\c.txt", true},
        {"C:\\Users\\me\\Documents\\Projets\\", "C:\\Users\\me\\Documents\\Projets2\\c.txt", false},
        {"C:\\Users\\me\\Documents\\Projets\\a\\", "C:\\Users\\me\\Documents\\Projets\\c.txt", false},
        {"C:\\Users\\", "C:\\Users\\me\\Documents\\rapport.docx", true},
        // every letter in any case, by the one folding rule
        {"C:\\Users\\ÉLODIE\\PROJETS\\ÉTÉ.TXT", "C:\\Users\\élodie\\Projets\\Été.txt", true},
        {"C:\\ПАПКА\\", "C:\\папка\\файл.txt", true},
        {"C:\\ΦΆΚΕΛΟΣ\\x", "C:\\φάκελοσ\\x", true},
        {"C:\\Data\\\u212Aelvin.txt", "C:\\Data\\kelvin.txt", true},
        {"C:\\Data\\STRASSE.txt", "C:\\Data\\straße.txt", false},
        {"C:\\Data\\été?.txt", "C:\\Data\\ÉTÉ2.txt", true},
        {"C:\\Data\\?t?.txt", "C:\\Data\\ÉTÉ.txt", true},
        {"C:\\Data\\*É.TXT", "C:\\Data\\Été.txt", true},
        // a pattern in the last level, at that level only, a folder it fits taken whole
        {"C:\\Users\\me\\Documents\\*.docx", "C:\\Users\\me\\Documents\\rapport.docx", true},
        {"C:\\Users\\me\\Documents\\*.DOCX", "C:\\Users\\me\\Documents\\rapport.docx", true},
        {"C:\\Users\\me\\Documents\\*.docx", "C:\\Users\\me\\Documents\\rapport.txt", false},
        {"C:\\Users\\me\\Documents\\rap?ort.*", "C:\\Users\\me\\Documents\\rapport.docx", true},
        {"C:\\Users\\me\\Documents\\Proj*\\", "C:\\Users\\me\\Documents\\Projets\\x\\y.txt", true},
        {"C:\\Users\\me\\Docu*\\rapport.docx", "C:\\Users\\me\\Documents\\rapport.docx", false},
        // keys
        {"HKEY_CURRENT_USER\\Software\\Brimvault", "HKEY_CURRENT_USER\\Software\\Brimvault", true},
        {"HKEY_CURRENT_USER\\Software\\", "HKEY_CURRENT_USER\\Software\\Brimvault", true},
        {"HKEY_CURRENT_USER\\Software\\Brim*", "HKEY_CURRENT_USER\\Software\\Brimvault", true},
        {"HKEY_CURRENT_USER\\Software\\Brimvault\\Sub", "HKEY_CURRENT_USER\\Software\\Brimvault", false},
        // shares; nothing for an empty pick
        {"\\\\srv\\data\\x\\", "\\\\srv\\data\\x\\y.txt", true},
        {"\\\\srv\\data\\x\\", "\\\\other\\data\\x\\y.txt", false},
        {"", "C:\\a.txt", false},
        {"\\", "C:\\a.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PickTakes(c.pick, c.saved), c.takes) << c.pick << " / " << c.saved;
}

// The answer is yes when the pick lies below the folder, as C:\Docs\a\b.txt does, or when the
// folder lies below the pick, as with C:\. A needless yes costs only the opening of an archive,
// but a wrong no would silently leave out files the user picked.
TEST(RestorePick, OnlyArchivesAPickMayReachAreOpened) {
    EXPECT_TRUE(PickMayReach("C:\\Docs\\a\\b.txt", "C:\\Docs\\"));
    EXPECT_TRUE(PickMayReach("C:\\", "C:\\Docs\\"));
    EXPECT_TRUE(PickMayReach("C:\\Do*", "C:\\Docs"));
    EXPECT_FALSE(PickMayReach("C:\\Docs2\\a.txt", "C:\\Docs\\"));
    EXPECT_FALSE(PickMayReach("D:\\Docs\\a.txt", "C:\\Docs\\"));
}

TEST(RestorePick, PatternsFitAsTheSystemsWildcards) {
    EXPECT_TRUE(FitsPattern("*", ""));
    // The pattern has to cover the whole name, which is why "a*b" refuses "aXbX" below. A star may
    // stand for nothing, but a question mark needs exactly one character.
    EXPECT_TRUE(FitsPattern("a*b*c", "aXXbYYc"));
    EXPECT_TRUE(FitsPattern("*.t?t", "notes.txt"));
    EXPECT_FALSE(FitsPattern("*.t?t", "notes.tt"));
    EXPECT_FALSE(FitsPattern("a*b", "aXbX"));
    // Needs a second try: with the star empty, the first a fits but b meets the second a, so the
    // star has to take one letter before the rest fits.
    EXPECT_TRUE(FitsPattern("*ab", "aab"));
}

TEST(RestorePick, ManyPicksAddUp) {
    const std::vector<std::string> picks = {"C:\\D\\a.txt", "C:\\D\\sub\\"};
    EXPECT_TRUE(AnyPickTakes(picks, "C:\\D\\a.txt"));
    EXPECT_TRUE(AnyPickTakes(picks, "C:\\D\\sub\\b.txt"));
    EXPECT_FALSE(AnyPickTakes(picks, "C:\\D\\b.txt"));
    // An empty list takes nothing; it does not stand for everything, so a full restore cannot be
    // asked for this way.
    EXPECT_FALSE(AnyPickTakes({}, "C:\\D\\b.txt"));
}

TEST(RestorePick, SavedPathsJoinTheFolderAndTheEntry) {
    // Archive entries use forward slashes, which have to become backslashes before the path can be
    // compared with a pick or shown.
    EXPECT_EQ(SavedPathOf("C:\\Users\\me\\Documents\\", "Projets/a/plan.txt"), "C:\\Users\\me\\Documents\\Projets\\a\\plan.txt");
    EXPECT_EQ(SavedPathOf("C:\\Users\\me\\Documents", "rapport.docx"), "C:\\Users\\me\\Documents\\rapport.docx");
    EXPECT_EQ(SavedPathOf("C:\\", "boot.ini"), "C:\\boot.ini");
}

TEST(RestorePick, KeptBothNamesCarryTheWordAndTheMinute) {
    // The time 09:30:41 appears as 0930: padded to four digits, without the colon that Windows
    // forbids in names, and without seconds. Two copies made in the same minute would therefore
    // get equal names, and the attempt number keeps them apart.
    const LocalDateTime when{2026, 12, 17, 9, 30, 41, 0};
    struct Case {
        const char* name;
        const char* word;
        int attempt;
        const char* expected;
    };
    // The addition goes before the last dot, so the file keeps its type: archive.tar.gz still ends
    // in .gz. A dot at the very start, as in .bashrc, does not begin an extension. The first
    // attempt adds no number; the second adds "(2)".
    const Case cases[] = {
        {"rapport.docx", "restauré", 1, "rapport (restauré 2026-12-17 0930).docx"},
        {"rapport.docx", "restored", 1, "rapport (restored 2026-12-17 0930).docx"},
        {"rapport.docx", "restauré", 2, "rapport (restauré 2026-12-17 0930) (2).docx"},
        {"archive.tar.gz", "restored", 1, "archive.tar (restored 2026-12-17 0930).gz"},
        {"Makefile", "restored", 1, "Makefile (restored 2026-12-17 0930)"},
        {".bashrc", "restored", 1, ".bashrc (restored 2026-12-17 0930)"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeptBothName(c.name, c.word, when, c.attempt), c.expected);
}

TEST(RestorePick, AnotherFolderTakesTheSavedFoldersLastName) {
    struct Case {
        const char* saved;
        const char* target;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Users\\me\\Documents\\", "D:\\Old", "D:\\Old\\Documents\\"},
        {"C:\\Users\\me\\Documents", "D:\\Old\\", "D:\\Old\\Documents\\"},
        {"C:\\", "D:\\Old", "D:\\Old\\C\\"},
        {"\\\\srv\\data\\", "D:\\Old", "D:\\Old\\data\\"},
        {"C:\\a\\b\\", "D:\\", "D:\\b\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(TargetFolderFor(c.saved, c.target), c.expected) << c.saved;
    // The same split works on registry keys, because they use the backslash too.
    EXPECT_EQ(LastLevelOf("HKEY_CURRENT_USER\\Software\\Brimvault"), "Brimvault");
}

}  // namespace
}  // namespace bv
