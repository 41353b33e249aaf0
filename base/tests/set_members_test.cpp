// Which files of a folder belong to a set: one rule for listing, pruning and deleting.
#include "base/set_members.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(SetMembers, TheKindOfEachName) {
    const struct {
        const char* name;
        SetMemberKind kind;
    } cases[] = {
        {"Sauv-1700000000.ini", SetMemberKind::Index},
        {"sauv-1700000000.INI", SetMemberKind::Index},
        {"Sauv-1700000000.log", SetMemberKind::Log},
        {"Sauv-1700000000.lst", SetMemberKind::FileList},
        {"SAUV-1700000000.LST.part", SetMemberKind::Leftover},
        {"Sauv-17000000000.zip", SetMemberKind::Archive},
        {"Sauv-170000000012.ZIP", SetMemberKind::Archive},
        {"Sauv-17000000003.reg", SetMemberKind::Export},
        {"Sauv-1700000000.part", SetMemberKind::Leftover},
        {"Sauv-17000000000.zip.part", SetMemberKind::Leftover},
        {"Sauv-1700000000.ini.part.tmp", SetMemberKind::Leftover},
        {"Sauv-1700000000.ini.tmp", SetMemberKind::Leftover},
        {"Sauv-1700000000.zip", SetMemberKind::None},    // no number
        {"Sauv-1700000000x.zip", SetMemberKind::None},   // not a number
        {"Sauv-1700000000.txt", SetMemberKind::None},
        {"Sauv-1700000000 notes.log", SetMemberKind::None},
        {"Sauv-17000000000.zip.bak", SetMemberKind::None},
        {"Autre-1700000000.ini", SetMemberKind::None},
        {"Sauv-170000000.ini", SetMemberKind::None},     // a shorter stem
    };
    for (const auto& c : cases) EXPECT_EQ(SetMemberKindOf(c.name, "Sauv-1700000000"), c.kind) << c.name;
    // Names in any case of every letter.
    EXPECT_EQ(SetMemberKindOf("ÉTÉ-1700000000.INI", "été-1700000000"), SetMemberKind::Index);
    // An empty stem names no set.
    EXPECT_EQ(SetMemberKindOf(".ini", ""), SetMemberKind::None);
}

// A-1010.zip could be archive 10 of A-10 or archive 0 of A-101; the longer known stem wins.
// A-101.reg still belongs to A-10 as number 1, since for A-101 it would lack a number. The index
// comes first in the result and the others keep the order of the names given.
TEST(SetMembers, ASetOwnsItsFilesOnlyNotThoseOfALongerStem) {
    const std::vector<std::string> names = {
        "A-10.log", "A-100.zip", "A-101.reg", "A-10.ini", "A-101.ini", "A-1010.zip", "A-1011.zip", "A-101.log",
        "notes.txt", "A-10.part", "A-100.zip.part"};
    const std::vector<std::string> stems = {"A-10", "A-101"};
    EXPECT_EQ(SetMembersOf(names, "A-10", stems),
              (std::vector<std::string>{"A-10.ini", "A-10.log", "A-100.zip", "A-101.reg", "A-10.part", "A-100.zip.part"}));
    EXPECT_EQ(SetMembersOf(names, "A-101", stems),
              (std::vector<std::string>{"A-101.ini", "A-1010.zip", "A-1011.zip", "A-101.log"}));
    // Without the longer index, its archives are taken for the shorter stem's.
    EXPECT_EQ(SetMembersOf({"A-1010.zip"}, "A-10", {"A-10"}), (std::vector<std::string>{"A-1010.zip"}));
}

// The hyphen is no minus sign, so "-1700000000" gives a positive number. Without digits at the
// very end the result is 0, as for A-17x.
TEST(SetMembers, TheSetNumberIsTheStemsLastDigits) {
    EXPECT_EQ(SetNumberOfStem("Sauvegarde-Brimvault-1700000000"), 1700000000);
    EXPECT_EQ(SetNumberOfStem("-1700000000"), 1700000000);
    EXPECT_EQ(SetNumberOfStem("Sauvegarde"), 0);
    EXPECT_EQ(SetNumberOfStem("A-17x"), 0);
}

}  // namespace
}  // namespace bv
