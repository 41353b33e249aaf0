// The meaning of folder paths in every spelling a destination may come in.
#include "base/path_meaning.h"

#include <gtest/gtest.h>

namespace {

using bv::AbsoluteFolderMeaning;

TEST(PathMeaningTest, EverySpellingOfAFolderGivesOneAbsoluteForm) {
    const struct {
        const char* text;
        const char* meaning;
    } cases[] = {
        {"Q:\\", "Q:\\"},
        {"q:\\", "Q:\\"},
        {"Q:\\.\\", "Q:\\"},
        {"Q:\\sub\\..\\", "Q:\\"},
        {"Q:/sub/../", "Q:\\"},
        {"\\\\?\\Q:\\sub\\..\\", "Q:\\"},
        {"\\\\.\\Q:\\", "Q:\\"},
        {"Q:\\..\\..\\", "Q:\\"},
        {"Q:\\ ", "Q:\\"},
        {"Q:\\...", "Q:\\"},
        {"Q:\\a\\b", "Q:\\a\\b"},
        {"Q:\\a\\b\\", "Q:\\a\\b"},
        {"Q:\\a\\\\b\\\\", "Q:\\a\\b"},
        {"Q:\\a.. \\b. ", "Q:\\a\\b"},
        {"Q:\\a\\.\\c\\..\\b", "Q:\\a\\b"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"//server/share/x/..", "\\\\server\\share\\"},
        {"\\\\?\\UNC\\server\\share\\dir\\", "\\\\server\\share\\dir"},
        {"\\\\server\\share\\..\\..\\", "\\\\server\\share\\"},
    };
    for (const auto& c : cases) {
        auto meaning = AbsoluteFolderMeaning(c.text);
        // Must stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(meaning.has_value()) << c.text;
        EXPECT_EQ(*meaning, c.meaning) << c.text;
    }
}

TEST(PathMeaningTest, WhatNamesNoFolderByItselfHasNoMeaning) {
    // Relative texts, "Q:x" and "\x" depend on the current folder or drive, so the same text could
    // mean different folders at different times. A server without a share is no folder, and
    // neither "|" nor a second colon may stand in a folder name.
    for (const char* text : {"", ".", "..", "..\\", "sub\\..", "x\\y", "Q:", "Q:x", "Q:..\\", "\\x", "\\", "/",
                             "\\\\server", "\\\\server\\", "\\\\?\\", "Q:\\a|b", "Q:\\a\\b:stream", " Q:\\"}) {
        EXPECT_FALSE(AbsoluteFolderMeaning(text).has_value()) << '"' << text << '"';
    }
}

TEST(PathMeaningTest, RootsAndContainment) {
    EXPECT_TRUE(bv::IsRootMeaning("Q:\\"));
    EXPECT_TRUE(bv::IsRootMeaning("\\\\server\\share\\"));
    EXPECT_FALSE(bv::IsRootMeaning("Q:\\a"));
    EXPECT_FALSE(bv::IsRootMeaning("\\\\server\\share\\a"));
    // The root comes back in the same form that IsRootMeaning accepts, final backslash included.
    EXPECT_EQ(bv::RootOfMeaning("Q:\\a\\b"), "Q:\\");
    EXPECT_EQ(bv::RootOfMeaning("\\\\s\\sh\\a"), "\\\\s\\sh\\");

    const struct {
        const char* inner;
        const char* outer;
        bool inside;
    } cases[] = {
        {"D:\\Docs\\Sauvegardes", "D:\\Docs", true},
        {"d:\\docs\\sauvegardes", "D:\\Docs", true},
        {"D:\\Docs", "D:\\Docs", true},
        {"D:\\Docs", "D:\\", true},
        {"D:\\Docsx", "D:\\Docs", false},
        {"D:\\Docs", "D:\\Docs\\Sauvegardes", false},
        {"E:\\Docs", "D:\\Docs", false},
        {"\\\\s\\sh\\a\\b", "\\\\S\\SH\\a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(bv::IsSameOrInsideMeaning(c.inner, c.outer), c.inside) << c.inner << " in " << c.outer;
}

}  // namespace
