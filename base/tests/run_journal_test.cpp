// The journal of a backup run: what it may name, read back from its text.
#include "base/run_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Lines go through RunJournalLine, so the tests read back what the writer itself produces.
std::string Journal(const Names& lines) {
    std::string text(bv::kRunJournalHeader);
    for (const auto& line : lines) text += bv::RunJournalLine(line);
    return text;
}

// The number of an archive follows the stem directly: Old-17970000001.reg.part is stem
// Old-1797000000 with number 1, while Old-17970000012.zip.part has the stem Old-1797000001 and
// belongs to another set. A name also needs a temporary ending after its own extension, so
// finished files and a bare .part are left out, as is a name with a path or a drive in it.
TEST(RunJournal, NamesOnlyTemporaryNamesOfItsOwnSet) {
    const std::string stem = "Old-1797000000";
    const Names named = {"Old-1797000000.ini.tmp", "Old-17970000000.zip.part", "Old-17970000001.reg.part",
                         "Old-1797000000.log.part", "Old-179700000012.ZIP.PART"};
    Names all = named;
    for (const char* other : {"Old-1797000000.txt", "Old-17970000000.zip", "Old-1797000000.ini", "notes-1234567890.part",
                              "Other-17970000000.zip.part", "Old-17970000012.zip.part", "Old-1797000000.part", "Old-17970000001.part",
                              "..\\Old-17970000000.zip.part", "Old-17970000000.zip.part\\x", "C:Old-17970000000.zip.part",
                              "Old-1797000000/../a.zip.part", "", "Old-1797000000",
                              // a member of the set of another name that begins with this stem
                              "Old-1797000000-1797000001.zip.part", "Old-1797000000-17970000010.zip.part"})
        all.push_back(other);
    // The order and the spelling are kept too: the accepted names come back as written, .ZIP.PART
    // included.
    EXPECT_EQ(bv::RunJournalMembers(Journal(all), stem), named);
    // Lines ended by LF alone, and a last line without its end.
    EXPECT_EQ(bv::RunJournalMembers(std::string(bv::kRunJournalHeader) + "Old-17970000000.zip.part\nOld-1797000000.log.part",
                                    stem),
              (Names{"Old-17970000000.zip.part", "Old-1797000000.log.part"}));
}

// The header must be the exact first line: another case, a byte order mark before it or no line
// end after it makes the whole text count as no journal.
TEST(RunJournal, AFileWithoutTheHeaderIsNoJournal) {
    for (std::string text : {std::string("Old-17970000000.zip.part\r\n"), std::string(),
                             std::string("[Brimvault run]Old-17970000000.zip.part\r\n"),
                             "\xEF\xBB\xBF" + Journal({"Old-17970000000.zip.part"}),
                             std::string("[brimvault run]\r\nOld-17970000000.zip.part\r\n")})
        EXPECT_TRUE(bv::RunJournalMembers(text, "Old-1797000000").empty()) << text;
    // An empty stem matches nothing even under a good header, though a stem may have nothing
    // before its hyphen.
    EXPECT_TRUE(bv::RunJournalMembers(Journal({"-17970000000.zip.part"}), "").empty());
    EXPECT_EQ(bv::RunJournalMembers(Journal({"-17970000000.zip.part"}), "-1797000000"), Names{"-17970000000.zip.part"});
}

// A journal's name ends in a hyphen, ten digits and .part, in any case; nine digits are too few.
// Unrelated files can fit this, as notes-1234567890.part does, so the name alone proves nothing
// and the header has to decide.
TEST(RunJournal, JournalNames) {
    struct Case { const char* name; bool journal; };
    for (Case c : {Case{"A-1797000000.part", true}, Case{"-1797000000.PART", true}, Case{"notes-1234567890.part", true},
                   Case{"A-17970000000.zip.part", false}, Case{"A-179700000.part", false}, Case{"A-1797000000.tmp", false},
                   Case{"A-1797000000.part.tmp", false}, Case{"1797000000.part", false}, Case{".part", false}})
        EXPECT_EQ(bv::IsRunJournalName(c.name), c.journal) << c.name;
}

}  // namespace
