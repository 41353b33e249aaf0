/*
 * Pins down the helpers for entry names and times: which extensions count as stored, which names
 * may become relative paths, how CP437 text turns into UTF-8, and how a time survives the DOS
 * format. The tests share no state and create no files, so their order does not matter. Tables
 * drive the first three.
 */
#include "entry_names.h"
#include "zip_engine.h"
#include "zip_format.h"

#include <gtest/gtest.h>

namespace bv::zip {
namespace {

TEST(StoredExtensions, ListedExtensionsAreStoredWhateverTheCase) {
    struct Case { const char* name; bool stored; };
    // Only what follows the last dot of the last level counts, compared whole: dir.zip/readme has
    // no extension, and 7zp being listed does not make 7z stored.
    const Case cases[] = {
        {"photo.jpg", true},  {"PHOTO.JPG", true},      {"a/b/song.Mp3", true}, {"x.7zp", true},
        {"x.7z", false},      {"tv.dvr-ms", true},       {"setup.exe", true},    {"lib.jar", true},
        {"notes.txt", false}, {"archive.tar.gz", true},  {"gz", false},          {"dir.zip/readme", false},
        {"noext", false},     {"trailing.", false},      {"x.jpeg", true},       {"x.gzip", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsStoredExtension(c.name), c.stored) << c.name;
}

TEST(EntryNames, UnsafeNamesAreRefused) {
    // The last literal is split because \x01b would be read as the single escape 0x1B.
    const std::string refused[] = {"../evil.txt", "a/../../evil.txt", "/etc/passwd", "C:/Windows/x.dll", "C:x.txt",
                             "a\\..\\..\\x", "..\\x", "\\\\server\\share\\x", "a//b", "", "..", "a/..",
                             "file.txt:stream", "CON", "sub/nul.txt", "com1", "LPT9.log", "dots./x", "blank /x",
                             std::string("a\x01" "b")};
    for (const auto& name : refused) EXPECT_FALSE(SafeRelativePath(name).has_value()) << name;
}

TEST(EntryNames, SafeNamesKeepTheirLevels) {
    struct Case { const char* in; const char* out; };
    // Two dots climb only as a whole level, so a..b passes; console.txt merely begins like the
    // device CON.
    const Case cases[] = {{"a.txt", "a.txt"}, {"sub/dir/a.txt", "sub/dir/a.txt"}, {"./a.txt", "a.txt"},
                          {".hidden", ".hidden"}, {"Cr\xC3\xA9\xC3\xA9/\xC3\xA9t\xC3\xA9.txt", "Cr\xC3\xA9\xC3\xA9/\xC3\xA9t\xC3\xA9.txt"},
                          {"console.txt", "console.txt"}, {"a..b", "a..b"}};
    for (const auto& c : cases) {
        auto safe = SafeRelativePath(c.in);
        ASSERT_TRUE(safe.has_value()) << c.in;
        EXPECT_EQ(*safe, c.out);
    }
}

TEST(EntryNames, Cp437NamesBecomeUtf8) {
    EXPECT_EQ(format::Cp437ToUtf8("caf\x82"), "caf\xC3\xA9");
    EXPECT_EQ(format::Cp437ToUtf8("plain"), "plain");
    EXPECT_TRUE(format::IsValidUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(format::IsValidUtf8("\xC3"));
    // C0 AF is an overlong spelling of the slash, which UTF-8 forbids.
    EXPECT_FALSE(format::IsValidUtf8("\xC0\xAF"));
}

TEST(DosTime, RoundTripsToTwoSeconds) {
    std::uint16_t t = 0, d = 0;
    const std::int64_t when = 1230000000;  // 2008-12-23
    format::ToDosTime(when, t, d);
    std::int64_t back = format::FromDosTime(t, d);
    EXPECT_LE(std::llabs(back - when), 1);
    format::ToDosTime(0, t, d);  // before 1980: clamped to the first DOS day
    // The month sits above five day bits, so 1 January 1980 is 32 + 1 = 33.
    EXPECT_EQ(d, (1 << 5) | 1);
}

}  // namespace
}  // namespace bv::zip
