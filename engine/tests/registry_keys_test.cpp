/*
 * Checks how a registry path given as text is split into a root handle and a remainder, and how
 * the existence of the key it names is tested. The split is compared with a table of literal
 * paths. The existence tests ask the live registry, where a TestKey supplies a key that is there
 * during the test. A BoxAnswerer collects the message boxes, so silence can be asserted as well as
 * wording.
 */
#include "engine/registry_keys.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/test_registry.h"

#include <gtest/gtest.h>

namespace {

struct RootCase {
    const char* path;
    // Null when the text before the first separator is no full root name; the remainder is cut off
    // all the same.
    HKEY root;
    const char* rest;
};

TEST(RootKeyOf, RecognisesTheFullRootNamesOnly) {
    const RootCase cases[] = {
        {R"(HKEY_CLASSES_ROOT\.txt)", HKEY_CLASSES_ROOT, ".txt"},
        {R"(HKEY_CURRENT_USER\Software\Vendor\Product)", HKEY_CURRENT_USER, R"(Software\Vendor\Product)"},
        {R"(HKEY_LOCAL_MACHINE\SOFTWARE)", HKEY_LOCAL_MACHINE, "SOFTWARE"},
        {R"(HKEY_USERS\.DEFAULT)", HKEY_USERS, ".DEFAULT"},
        {R"(HKEY_PERFORMANCE_DATA\x)", HKEY_PERFORMANCE_DATA, "x"},
        {R"(HKEY_CURRENT_CONFIG\System)", HKEY_CURRENT_CONFIG, "System"},
        {R"(HKEY_DYN_DATA\x)", HKEY_DYN_DATA, "x"},
        // The root alone, written with its separator.
        {R"(HKEY_LOCAL_MACHINE\)", HKEY_LOCAL_MACHINE, ""},
        // Only the first separator splits.
        {R"(HKEY_CURRENT_USER\\Software)", HKEY_CURRENT_USER, R"(\Software)"},
        // Abbreviations, other cases and stray blanks are not root names.
        {R"(HKCU\Software)", nullptr, "Software"},
        {R"(HKLM\SOFTWARE)", nullptr, "SOFTWARE"},
        {R"(HKCR\.txt)", nullptr, ".txt"},
        {R"(HKU\.DEFAULT)", nullptr, ".DEFAULT"},
        {R"(HKCC\System)", nullptr, "System"},
        {R"(hkey_current_user\Software)", nullptr, "Software"},
        {R"(Hkey_Current_User\Software)", nullptr, "Software"},
        {R"( HKEY_CURRENT_USER\Software)", nullptr, "Software"},
        {R"(HKEY_CURRENT_USER \Software)", nullptr, "Software"},
        {R"(\Software)", nullptr, "Software"},
        // No separator at all: no root, and the path loses its last character.
        {"HKEY_LOCAL_MACHINE", nullptr, "HKEY_LOCAL_MACHIN"},
        {"X", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const RootCase& c : cases) {
        // RootKeyOf shortens the string it is given, so each case works on a copy:
        // HKEY_LOCAL_MACHINE\SOFTWARE comes back as SOFTWARE.
        std::string path = c.path;
        EXPECT_EQ(bv::RootKeyOf(path), c.root) << c.path;
        EXPECT_EQ(path, c.rest) << c.path;
    }
}

struct ExistsCase {
    std::string path;
    bool exists;
};

TEST(CheckKeyExists, TestsTheKeyWithoutMessageWhenNotAsked) {
    bv::test::TestKey testKey(" exists");
    const ExistsCase cases[] = {
        {R"(HKEY_CURRENT_USER\Software)", true},
        {R"(HKCU\Software)", false},
        {R"(hkey_current_user\Software)", false},
        {"HKEY_LOCAL_MACHINE", false},
        {R"(HKEY_LOCAL_MACHINE\)", true},
        {R"(HKEY_CURRENT_USER\)", true},
        {testKey.path(), true},
        {testKey.path() + R"(\absent)", false},
        {R"(HKEY_CURRENT_USER\Software\BrimvaultTest never made)", false},
        {"", false},
    };
    bv::test::BoxAnswerer answerer;
    for (const ExistsCase& c : cases) EXPECT_EQ(bv::CheckKeyExists(c.path, false), c.exists) << c.path;
    // Six of the ten cases are refused, so an empty list shows that the false flag silences
    // failures too.
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(CheckKeyExists, SaysWhenAKeyDoesNotExistIfAsked) {
    bv::test::TestKey testKey(" message");
    bv::test::BoxAnswerer answerer;
    EXPECT_TRUE(bv::CheckKeyExists(testKey.path(), true));
    EXPECT_TRUE(bv::CheckKeyExists(R"(HKEY_CURRENT_USER\)", true));
    // Looked at before the failing calls, so that the two boxes counted below can only be theirs.
    EXPECT_TRUE(answerer.Seen().empty());

    EXPECT_FALSE(bv::CheckKeyExists(testKey.path() + R"(\absent)", true));
    EXPECT_FALSE(bv::CheckKeyExists(R"(HKCU\Software)", true));
    auto seen = answerer.Seen();
    // One box for the absent sub-key and one for the abbreviated root, both with the same wording.
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& box : seen) {
        EXPECT_EQ(box.caption, "Erreur");
        EXPECT_EQ(box.text, "Cette clef registre n'existe pas");
    }

    EXPECT_FALSE(bv::CheckKeyExists("", true));  // an empty line is no key, and no message
    // Seen keeps the earlier boxes, so a count still at two means the empty path added none.
    EXPECT_EQ(answerer.Seen().size(), 2u);
}

}  // namespace
