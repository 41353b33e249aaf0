// Which registry exports may be imported for the key an index file names.
#include "base/reg_export_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Prefixes the little-endian byte order mark and follows each character with a zero high byte, so
// "A" becomes 41 00. This holds for ASCII only: the two UTF-8 bytes of an accented letter would
// become two separate characters.
std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        // Appends a real zero byte, since std::string keeps its own length and does not end at the
        // first zero.
        out += '\0';
    }
    return out;
}

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// The first key line has to be the recorded key itself, and each later one that key or one below
// it. Short and long root names are equal, and neither case nor a final backslash matters.
// Deletion lines obey the same path rule, so one below the key passes, but a deletion cannot stand
// as the first key.
TEST(RegExportCheckTest, OnlyAnExportOfTheRecordedKeyOrBelowIsSound) {
    const struct {
        const char* name;
        // A std::string because UTF-16 text is full of zero bytes, at which a plain character
        // pointer would end. Bracketed text inside a quoted value is data, not a key line, so
        // HKEY_USERS in the REGEDIT4 case does no harm. An export with no key line at all is
        // refused, as is one whose last key line lacks its closing bracket.
        std::string bytes;
        const char* key;
        bool sound;
    } cases[] = {
        {"own key and below", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n\"v\"=\"x\"\r\n\r\n"
                                                 "[HKEY_CURRENT_USER\\Software\\Bv\\child]\r\n\"w\"=dword:00000001\r\n"),
         "HKEY_CURRENT_USER\\Software\\Bv", true},
        {"short root in the index", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n"), "HKCU\\Software\\Bv", true},
        {"case differs", Utf16Le(kHeader + "[hkey_current_user\\SOFTWARE\\bv]\r\n"), "HKEY_CURRENT_USER\\Software\\Bv\\", true},
        {"ANSI, old header", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bv]\r\n\"a\"=\"[HKEY_USERS\\x]\"\r\n",
         "HKLM\\SOFTWARE\\Bv", true},
        {"value text that looks like a key", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n"
                                                               "\"v\"=hex:00,\\\r\n  5b,48\r\n"),
         "HKCU\\Software\\Bv", true},
        {"another key", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Other]\r\n"), "HKCU\\Software\\Bv", false},
        {"a sibling sharing the prefix", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bvx]\r\n"), "HKCU\\Software\\Bv",
         false},
        {"one stray key after good ones", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n\r\n"
                                                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Run]\r\n"),
         "HKCU\\Software\\Bv", false},
        {"a deletion elsewhere", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"),
         "HKCU\\Software\\Bv", false},
        {"a deletion below", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n[-HKEY_CURRENT_USER\\Software\\Bv\\old]\r\n"),
         "HKCU\\Software\\Bv", true},
        {"the parent of the key", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software]\r\n"), "HKCU\\Software\\Bv", false},
        // The export must hold the recorded key itself: an export of a key below it, filed
        // under its parent, would have a cleaning restore delete the parent's other keys.
        {"the index names the parent of the exported key", Utf16Le(kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bv]\r\n"),
         "HKEY_LOCAL_MACHINE\\SOFTWARE", false},
        {"the first key is below, the own key comes later",
         Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv\\child]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Bv]\r\n"),
         "HKCU\\Software\\Bv", false},
        {"the first key deletes the own key", Utf16Le(kHeader + "[-HKEY_CURRENT_USER\\Software\\Bv]\r\n"),
         "HKCU\\Software\\Bv", false},
        {"own key first, short root and other case in the export",
         Utf16Le(kHeader + "[hkcu\\software\\BV]\r\n[HKEY_CURRENT_USER\\Software\\Bv\\child]\r\n"),
         "HKEY_CURRENT_USER\\Software\\Bv", true},
        {"no header", Utf16Le("[HKEY_CURRENT_USER\\Software\\Bv]\r\n"), "HKCU\\Software\\Bv", false},
        {"wrong header", Utf16Le("Hello\r\n[HKEY_CURRENT_USER\\Software\\Bv]\r\n"), "HKCU\\Software\\Bv", false},
        {"header only", Utf16Le(kHeader), "HKCU\\Software\\Bv", false},
        {"empty file", "", "HKCU\\Software\\Bv", false},
        {"cut inside a key line", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv"), "HKCU\\Software\\Bv", false},
        {"unknown root in the index", Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n"), "HKXX\\Software\\Bv", false},
        {"unknown root in the export", Utf16Le(kHeader + "[HKEY_NOWHERE\\Software\\Bv]\r\n"), "HKCU\\Software\\Bv", false},
    };
    for (const auto& c : cases) {
        auto check = bv::CheckRegExport(c.bytes, c.key, bv::Windows1252Codec());
        EXPECT_EQ(check.sound, c.sound) << c.name;
    }
}

TEST(RegExportCheckTest, AFirstKeyThatIsNotTheRecordedOneIsNamed) {
    // The exported key lies below the recorded one, which would be accepted on a later line but
    // not on the first.
    auto check = bv::CheckRegExport(Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\BvT\\App]\r\n\"v\"=\"x\"\r\n"),
                                    "HKEY_CURRENT_USER\\Software\\BvT", bv::Windows1252Codec());
    EXPECT_FALSE(check.sound);
    // The name comes without its brackets, ready to be shown in a message.
    EXPECT_EQ(check.offendingKey, "HKEY_CURRENT_USER\\Software\\BvT\\App");
}

TEST(RegExportCheckTest, TheOffendingKeyIsNamed) {
    // The first key passes, so the key reported has to be the second: checking goes on after a
    // good start.
    auto check = bv::CheckRegExport(Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"),
                                    "HKCU\\Software\\Bv", bv::Windows1252Codec());
    EXPECT_FALSE(check.sound);
    EXPECT_EQ(check.offendingKey, "HKEY_LOCAL_MACHINE\\SOFTWARE");
}

TEST(RegExportCheckTest, EveryValueLineMustBeWellFormed) {
    // The header and this key are sound by themselves, so each verdict below depends only on the
    // value lines put after them.
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Bv]\r\n";
    // A name is either @ or a quoted text, and nothing may follow a closing quote. Quoted data can
    // run over several lines, so a missing quote is noticed only at the end of the text. A dword
    // takes exactly eight hex digits. Byte lists take pairs split by single commas; an empty list
    // is allowed, but a continuation backslash needs more bytes on the next line. A lone minus
    // removes the value and is accepted.
    const struct {
        const char* lines;
        bool sound;
    } cases[] = {
        {"\"v\"=\"x\"", true},
        {"@=\"default\"", true},
        {"\"q\"=\"a \\\"quoted\\\" \\\\ text\"", true},
        {"\"a \\\"name\\\"\"=\"\"", true},
        {"\"n\"=dword:0000000A", true},
        {"\"b\"=hex:01,ff,7F", true},
        {"\"e\"=hex(2):41,00,00,00", true},
        {"\"z\"=hex(0):", true},
        {"\"m\"=hex(7):41,00,\\\r\n  00,00", true},
        {"\"gone\"=-", true},
        {"; a comment\r\n\"v\"=\"x\"", true},
        {"\"two\"=\"first line\r\nsecond line\"", true},
        {"\"v\"=\"cut", false},
        {"\"v\"=\"x\"junk", false},
        {"v=\"x\"", false},
        {"\"v\"", false},
        {"\"v\"=what", false},
        {"\"n\"=dword:12", false},
        {"\"n\"=dword:0000000g", false},
        {"\"b\"=hex:0g", false},
        {"\"b\"=hex:01,,02", false},
        {"\"b\"=hex:01,\\", false},
        {"\"b\"=hex(2x):01", false},
    };
    for (const auto& c : cases) {
        auto check = bv::CheckRegExport(Utf16Le(kHeader + key + c.lines + "\r\n"), "HKCU\\Software\\Bv",
                                        bv::Windows1252Codec());
        EXPECT_EQ(check.sound, c.sound) << c.lines;
        // A refusal has to name the line, or the caller could not tell the user where the file is
        // damaged.
        if (!c.sound) EXPECT_FALSE(check.badLine.empty()) << c.lines;
    }
}

TEST(RegExportCheckTest, WhatTheRegistryToolWritesForEveryKindOfValueIsSound) {
    // The name "nom=avec\"guillemet" holds both an equals sign and an escaped quote, so a name
    // ends at its first unescaped quote and not at the first equals sign. The type in hex(b) is
    // itself a hex number, so a reader that took decimal digits only would refuse it. Take care
    // when editing the accented texts: a letter from a to f right after a hex escape would become
    // part of it.
    const std::string exported = kHeader +
        "[HKEY_CURRENT_USER\\Software\\BvVerifyProbe]\r\n"
        "@=\"defaut\"\r\n"
        "\"bin\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\r\n"
        "  ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\r\n"
        "  ab,ab\r\n"
        "\"dw\"=dword:00000007\r\n"
        "\"exp\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00\r\n"
        "\"multi\"=hex(7):75,00,6e,00,00,00,64,00,65,00,75,00,78,00,00,00,00,00\r\n"
        "\"nom=avec\\\"guillemet\"=\"x\"\r\n"
        "\"none\"=hex(0):00,00\r\n"
        "\"q\"=hex(b):05,00,00,00,00,00,00,00\r\n"
        "\"sz\"=\"a \\\"q\\\" \\\\ b\"\r\n"
        "\"vide\"=\"\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\BvVerifyProbe\\sous cl\xC3\xA9]\r\n"
        "\"\xC3\xA9\"=\"\xC3\xA9t\xC3\xA9\"\r\n\r\n";
    // Passed as UTF-8 with its own mark instead of through Utf16Le, which would split each
    // accented letter in two. This also covers the third form of input, beside UTF-16 and unmarked
    // bytes.
    auto check = bv::CheckRegExport("\xEF\xBB\xBF" + exported, "HKCU\\Software\\BvVerifyProbe", bv::Windows1252Codec());
    // Prints both fields, because a refusal may come from a value line or from a key.
    EXPECT_TRUE(check.sound) << check.badLine << check.offendingKey;
}

TEST(RegExportCheckTest, AValueBeforeAnyKeyAndTheBadLineNamed) {
    // The value line is well formed and passes elsewhere when it follows a key. Here it belongs to
    // no key, so it is the bad line although a proper key comes next.
    auto check = bv::CheckRegExport(Utf16Le(kHeader + "\"v\"=\"x\"\r\n[HKEY_CURRENT_USER\\Software\\Bv]\r\n"),
                                    "HKCU\\Software\\Bv", bv::Windows1252Codec());
    EXPECT_FALSE(check.sound);
    EXPECT_EQ(check.badLine, "\"v\"=\"x\"");
    // A single digit after dword: is too short, while the line before it is good, so the report
    // must skip to the second value.
    check = bv::CheckRegExport(Utf16Le(kHeader + "[HKEY_CURRENT_USER\\Software\\Bv]\r\n\"v\"=\"x\"\r\n\"n\"=dword:1\r\n"),
                               "HKCU\\Software\\Bv", bv::Windows1252Codec());
    EXPECT_FALSE(check.sound);
    EXPECT_EQ(check.badLine, "\"n\"=dword:1");
    // The key itself was in order. Leaving this field empty lets a caller tell a damaged value
    // from a key in the wrong place.
    EXPECT_TRUE(check.offendingKey.empty());
}

}  // namespace
