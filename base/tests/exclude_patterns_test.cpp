/*
 * Checks how exclude patterns are parsed and then matched against items below a saved folder. Raw
 * lines go through ParseExcludePatterns, which gives either all the patterns or the refused line
 * with its fault. Accepted patterns and the saved folder's path make a FolderExclusions, whose
 * Match takes a relative path and a folder flag and returns the index of the first pattern that
 * fits. A folder pattern fits the folder itself and not the files inside it, so the folder has to
 * be tested on its own.
 */
#include "base/exclude_patterns.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

// Patterns that hold a full path are compared against this root joined with the relative path. It
// ends in a separator here, while other tests pass a root without one; both forms work.
constexpr const char* kSaved = "C:\\Users\\me\\";

// One pattern tried on one item. Pattern and path may each use either kind of slash.
struct MatchCase {
    const char* pattern;
    const char* relative;  // below kSaved
    bool folder;           // the item is a folder
    // True when some pattern must fit; which index Match returns is left to a later test.
    bool leftOut;
};

// Each pattern form against paths that must and must not match.
const MatchCase kCases[] = {
    // a file name at any depth, in any case
    {"Thumbs.db", "Thumbs.db", false, true},
    {"Thumbs.db", "Pictures\\2020\\thumbs.DB", false, true},
    {"Thumbs.db", "Pictures/2020/THUMBS.db", false, true},
    {"Thumbs.db", "Thumbs.db.bak", false, false},
    {"Thumbs.db", "oldThumbs.db", false, false},
    {"Thumbs.db", "Thumbs.db", true, false},  // names files, not a folder
    {"*\\Thumbs.db", "Thumbs.db", false, true},
    {"*\\Thumbs.db", "a\\b\\Thumbs.db", false, true},
    // `*` within a name and across folders, several of them
    {"~$*", "~$rapport.docx", false, true},
    {"~$*", "Docs\\~$rapport.docx", false, true},
    {"~$*", "Docs\\rapport~$.docx", false, false},
    {"*.tmp", "a.TMP", false, true},
    {"*.tmp", "x\\y\\z.tmp", false, true},
    {"*.tmp", "a.tmp.txt", false, false},
    {"*.tmp", "tmp", false, false},
    {"*cache*\\*.bin", "Local\\WebCache\\x.bin", false, true},
    {"*cache*\\*.bin", "Local\\WebCache\\sub\\x.bin", false, true},
    {"*cache*\\*.bin", "Local\\Web\\x.bin", false, false},
    {"a*b*c", "axxbyyc", false, true},
    {"a*b*c", "abc", false, true},
    {"a*b*c", "axxcyyb", false, false},
    {"Docs\\*.pdf", "Docs\\a.pdf", false, true},
    {"Docs\\*.pdf", "x\\Docs\\sub\\a.pdf", false, true},
    {"Docs\\*.pdf", "MyDocs\\a.pdf", false, false},
    // `?`: one character of a name
    {"file?.txt", "file1.txt", false, true},
    {"file?.txt", "file12.txt", false, false},
    {"file?.txt", "file.txt", false, false},
    {"a?b", "a\\b", false, false},
    // folder patterns
    {"node_modules\\", "node_modules", true, true},
    {"node_modules\\", "web\\app\\Node_Modules", true, true},
    {"node_modules\\", "node_modules", false, false},  // a file of that name stays
    {"node_modules\\", "node_modules2", true, false},
    {"node_modules/", "a/node_modules", true, true},
    {"*\\cache\\", "x\\cache", true, true},
    {"*\\cache\\", "cache", true, true},
    {"**\\*\\cache\\", "a\\cache", true, true},
    {"*\\?", "a", false, true},
    {"*\\?", "ab", false, false},
    // anchored at the saved folder's root
    {"\\build\\", "build", true, true},
    {"\\build\\", "src\\build", true, false},
    {"\\$RECYCLE.BIN\\", "$Recycle.Bin", true, true},
    {"\\System Volume Information\\", "system volume information", true, true},
    {"\\System Volume Information\\", "d\\System Volume Information", true, false},
    {"\\notes.txt", "notes.txt", false, true},
    {"\\notes.txt", "old\\notes.txt", false, false},
    {"/src/*.o", "src/a/b.o", false, true},
    {"/src/*.o", "lib/src/b.o", false, false},
    // full paths: only under that path
    {"C:\\Users\\me\\Videos\\", "Videos", true, true},
    {"c:/users/ME/videos/", "videos", true, true},
    {"C:\\Users\\me\\Videos\\", "Music\\Videos", true, false},
    {"D:\\Users\\me\\Videos\\", "Videos", true, false},
    {"C:\\Users\\me\\Videos\\*.mkv", "Videos\\2020\\a.MKV", false, true},
    {"C:\\Users\\me\\Videos\\*.mkv", "Music\\a.mkv", false, false},
    {"C:\\Users\\*.log", "AppData\\x.log", false, true},
    {"C:\\Users\\other\\*.log", "x.log", false, false},
    // letters beyond ASCII
    {"ÉTÉ.txt", "Photos\\été.TXT", false, true},
    {"Привет\\", "привет", true, true},
    {"Straße", "STRASSE", false, false},  // no multi-letter folding
    {"\u212Aelvin.txt", "KELVIN.TXT", false, true},
    {"ſ*.log", "SYSTEM.LOG", false, true},
    {"ΦΆΚΕΛΟΣ\\", "φάκελος", true, true},  // the final sigma folds to the other one
    {"Ѐ*", "ѐcole", false, true},
    // doubled separators and spaces around the line
    {"  a\\\\b.txt ", "x\\a\\b.txt", false, true},
};

// The rows rest on a few rules: `*` crosses separators while `?` does not, a trailing separator
// limits a pattern to folders, and a leading one ties it to the saved root. Without that tie a
// pattern may start at any folder level, but only at the start of a name, so "Docs\*.pdf" does not
// fit "MyDocs\a.pdf".
TEST(ExcludePatternsTest, MatchTable) {
    for (const MatchCase& c : kCases) {
        const ParsedPatterns parsed = ParseExcludePatterns({c.pattern});
        // A refused line leaves the pattern list empty, so going on would only make the rows that
        // expect no match pass for the wrong reason.
        ASSERT_TRUE(parsed.ok()) << c.pattern;
        // The root matters for a row such as C:\Users\*.log on AppData\x.log: the full path is
        // C:\Users\me\AppData\x.log, and the star covers me\AppData\x.
        FolderExclusions exclusions(parsed.patterns, kSaved);
        EXPECT_EQ(exclusions.Match(c.relative, c.folder).has_value(), c.leftOut)
            << "pattern '" << c.pattern << "' on '" << c.relative << "' (" << (c.folder ? "folder" : "file") << ")";
    }
}

TEST(ExcludePatternsTest, FullPathOnAShare) {
    // Two separators at the start mark a full path on a share, not a pattern tied to the saved
    // root, although doubled separators inside a pattern count as one.
    const ParsedPatterns parsed = ParseExcludePatterns({"\\\\server\\share\\Temp\\"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(parsed.patterns[0].fullPath);
    // The root has no trailing separator and differs in case, yet the joined path
    // \\SERVER\share\temp still fits.
    EXPECT_TRUE(FolderExclusions(parsed.patterns, "\\\\SERVER\\share").Match("temp", true));
    EXPECT_FALSE(FolderExclusions(parsed.patterns, "\\\\server\\other").Match("Temp", true));
}

TEST(ExcludePatternsTest, FirstMatchingPatternIsNamed) {
    const ParsedPatterns parsed = ParseExcludePatterns({"*.tmp", "\\build\\", "a*.tmp"});
    ASSERT_TRUE(parsed.ok());
    FolderExclusions exclusions(parsed.patterns, "/home/me");
    // The third pattern fits a1.tmp as well; the lowest index wins.
    EXPECT_EQ(exclusions.Match("x/a1.tmp", false), 0u);
    EXPECT_EQ(exclusions.Match("build", true), 1u);
    // The pattern names the folder only, so a file below it gets no match of its own.
    EXPECT_EQ(exclusions.Match("build/a.txt", false), std::nullopt);
    // With no patterns nothing is left out.
    EXPECT_FALSE(FolderExclusions({}, "/home/me").Match("a.tmp", false));
}

TEST(ExcludePatternsTest, RefusedPatterns) {
    // The whole-folder rows consist of nothing but stars and separators and would leave nothing to
    // save. "*\*" belongs with them because a leading "*\" also fits items at the top level.
    const struct {
        const char* pattern;
        PatternFault fault;
    } cases[] = {
        {"", PatternFault::Empty},          {"   ", PatternFault::Empty},
        {"a<b", PatternFault::BadCharacter}, {"a>b", PatternFault::BadCharacter},
        {"a|b", PatternFault::BadCharacter}, {"\"a\"", PatternFault::BadCharacter},
        {"*", PatternFault::WholeFolder},    {"**", PatternFault::WholeFolder},
        {"\\", PatternFault::WholeFolder},   {"/", PatternFault::WholeFolder},
        {"\\\\", PatternFault::WholeFolder}, {"\\*", PatternFault::WholeFolder},
        {" * ", PatternFault::WholeFolder},  {"*\\*", PatternFault::WholeFolder},
        {"**/*/*", PatternFault::WholeFolder},
    };
    for (const auto& c : cases) {
        // Reset for each row, so a fault left from the row before cannot satisfy the check.
        PatternFault fault = PatternFault::None;
        EXPECT_FALSE(ParseExcludePattern(c.pattern, fault)) << c.pattern;
        EXPECT_EQ(fault, c.fault) << c.pattern;
    }
    // Accepted although they look close: each leaves something in the folder.
    for (const char* good : {"*\\", "*.*", "?", "*\\?", "C:\\*", "nothing-matches-this"}) {
        PatternFault fault = PatternFault::None;
        // For example, "*\" ends in a separator and so fits folders only, which keeps the files at
        // the top, and "?" fits only names of one character.
        EXPECT_TRUE(ParseExcludePattern(good, fault)) << good;
    }
}

TEST(ExcludePatternsTest, AListStopsAtItsFirstRefusedLine) {
    // Both the second and the third line are at fault, with different faults, so the result shows
    // which one stopped the reading.
    const ParsedPatterns parsed = ParseExcludePatterns({"*.tmp", "a|b", "*"});
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.refused, "a|b");
    EXPECT_EQ(parsed.fault, PatternFault::BadCharacter);
    // The valid "*.tmp" before the refused line is dropped too: a list is taken whole or not at
    // all.
    EXPECT_TRUE(parsed.patterns.empty());
}

TEST(ExcludePatternsTest, DefaultsAreSound) {
    const ParsedPatterns parsed = ParseExcludePatterns(DefaultExcludePatterns());
    ASSERT_TRUE(parsed.ok());
    // This count has to change together with the default list.
    ASSERT_EQ(parsed.patterns.size(), 5u);
    // A drive root is used as the saved folder because that is where Windows keeps $RECYCLE.BIN.
    FolderExclusions exclusions(parsed.patterns, "C:\\");
    EXPECT_TRUE(exclusions.Match("$RECYCLE.BIN", true));
    EXPECT_FALSE(exclusions.Match("Docs\\report.docx", false));
}

TEST(ExcludePatternsTest, GlobOnMalformedText) {
    // Malformed UTF-8 folds to characters of their own and is matched like any other.
    EXPECT_TRUE(GlobMatches(FoldForMatch("a*"), FoldForMatch("a\xff\xfe")));
    // Two different malformed bytes stay different after folding and do not both turn into one
    // replacement character.
    EXPECT_FALSE(GlobMatches(FoldForMatch("a\xff"), FoldForMatch("a\xfe")));
    // A star accepts an empty text, while a question mark needs one character. Both arguments are
    // folded first, as GlobMatches is given here.
    EXPECT_TRUE(GlobMatches(FoldForMatch("*"), FoldForMatch("")));
    EXPECT_FALSE(GlobMatches(FoldForMatch("?"), FoldForMatch("")));
}

}  // namespace
}  // namespace bv
