// Crafted archives whose sizes, offsets, counts or entries lie: the reader refuses each one
// quickly, without a large allocation, so neither verification nor extraction writes a byte.
#include "test_tree.h"
#include "zip_builder.h"
#include "zip_directory.h"
#include "zip_engine.h"
#include "zip_verify.h"

#include <gtest/gtest.h>

#include <cstdio>

// Under AddressSanitizer a single allocation above 64 MiB aborts the program: no archive of
// a few hundred bytes may make the reader reserve more.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64"; }

namespace bv::zip {
namespace {

using namespace test;

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// ZIP64 end record whose directory offset plus size wraps around to a small number.
const std::string kWrappingZip64 = FromHex(
    "504b06062c000000000000002d002d000000000000000000000000000000000000000000000000000000004000000000000000c0ffffffff"
    "504b060700000000000000000000000001000000504b050600000000ffffffffffffffffffffffff0000");

void Put(std::string& s, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One stored entry, then `copies` central entries (names of the same length) all pointing at it.
std::string SharedData(int copies, const std::string& content) {
    std::string one = BuildStoredArchive({{"f00.txt", content}});
    std::size_t directory = one.find("PK\x01\x02");
    std::string local = one.substr(0, directory);
    std::string central = one.substr(directory, one.find("PK\x05\x06") - directory);
    std::string all;
    for (int i = 0; i < copies; ++i) {
        std::string copy = central;
        char name[8];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        copy.replace(46, 7, name);
        all += copy;
    }
    std::string end;
    Le32(end, 0x06054b50); Le16(end, 0); Le16(end, 0);
    Le16(end, copies); Le16(end, copies);
    Le32(end, static_cast<std::uint32_t>(all.size())); Le32(end, static_cast<std::uint32_t>(local.size()));
    Le16(end, 0);
    return local + all + end;
}

// Offsets in an archive of BuildStoredArchive: the first local header is at 0.
constexpr std::size_t kLocalMethod = 8, kLocalCompressed = 18, kLocalNameSize = 26;

std::string WithLocal(std::size_t at, std::uint32_t value, int bytes) {
    std::string archive = BuildStoredArchive({{"a.txt", "first file"}, {"b.txt", "second"}});
    Put(archive, at, value, bytes);
    return archive;
}

// A small stored archive whose name `from` is spelt `to` (as long) in the local header
// (`local`) or in the central directory only.
std::string WithNameChanged(bool local, const std::string& from, const std::string& to) {
    std::string archive = BuildStoredArchive({{"a.txt", "first file"}, {"b.txt", "second"}});
    const std::size_t directory = archive.find("PK\x01\x02");
    const std::size_t at = local ? archive.find(from) : archive.find(from, directory);
    EXPECT_TRUE(at != std::string::npos && (local ? at < directory : at > directory));
    archive.replace(at, to.size(), to);
    return archive;
}

// End record (the last 22 bytes) of a small stored archive, with one field changed.
std::string WithEnd(std::size_t at, std::uint32_t value, int bytes) {
    std::string archive = BuildStoredArchive({{"a.txt", "first file"}, {"b.txt", "second"}});
    Put(archive, archive.size() - 22 + at, value, bytes);
    return archive;
}

// A locator (and end record) whose ZIP64 end record would lie at or after the locator itself.
std::string LocatorPointingForward() {
    std::string s;
    Le32(s, 0x07064b50); Le32(s, 0);
    Le32(s, 8); Le32(s, 0);  // record offset 8: inside the locator
    Le32(s, 1);
    Le32(s, 0x06054b50); Le16(s, 0); Le16(s, 0);
    Le16(s, 0xFFFF); Le16(s, 0xFFFF); Le32(s, 0xFFFFFFFF); Le32(s, 0xFFFFFFFF); Le16(s, 0);
    return s;
}

TEST(Hostile, LyingArchivesAreRefusedBeforeAnythingIsWritten) {
    const std::string content(1000, 'x');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ZIP64 directory offset + size wrapping around", kWrappingZip64},
        {"ZIP64 locator pointing into itself", LocatorPointingForward()},
        {"20 central entries on the same data", SharedData(20, content)},
        {"2 central entries on the same data", SharedData(2, content)},
        {"local header with another method", WithLocal(kLocalMethod, 8, 2)},
        {"local header with another name length", WithLocal(kLocalNameSize, 4, 2)},
        {"local header with another compressed size", WithLocal(kLocalCompressed, 3, 4)},
        // One byte of a name changed on one side: the directory then names data it does not hold.
        {"central name renamed to the other entry's", WithNameChanged(false, "b.txt", "a.txt")},
        {"central name with one byte changed", WithNameChanged(false, "b.txt", "c.txt")},
        {"local name with one byte changed", WithNameChanged(true, "a.txt", "A.txt")},
        {"local header missing", WithLocal(0, 0x12345678, 4)},
        {"directory size beyond the file", WithEnd(12, 0x7FFFFFF0, 4)},
        {"directory offset beyond the file", WithEnd(16, 0x7FFFFFF0, 4)},
        {"more entries than the directory holds", WithEnd(10, 0xFFFE, 2)},
    };
    ScratchFolder scratch;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.utf8("case" + std::to_string(n) + ".zip");
        const std::string target = "out" + std::to_string(n++);
        WriteFile(U8(path), c.bytes);

        File archive = OpenForReading(path);
        Directory directory;
        std::string error;
        EXPECT_FALSE(ReadDirectory(archive, directory, error));
        EXPECT_FALSE(error.empty());

        ArchiveCheck check = VerifyArchive(path);
        EXPECT_FALSE(check.sound);
        EXPECT_EQ(check.fault, ArchiveFault::Unreadable);

        fs::create_directories(scratch.path(target));
        ExtractResult extracted = ExtractAll(path, scratch.utf8(target), true);
        EXPECT_FALSE(extracted.ok);
        EXPECT_EQ(extracted.extracted, 0);
        EXPECT_TRUE(fs::is_empty(scratch.path(target)));
    }
}

// A stored archive whose first entry claims (in both headers) data that runs over the second.
std::string FirstEntryOverSecond() {
    std::string archive = BuildStoredArchive({{"a.txt", "first file"}, {"b.txt", "second"}});
    const std::size_t directory = archive.find("PK\x01\x02");
    Put(archive, kLocalCompressed, 30, 4);
    Put(archive, directory + 20, 30, 4);
    return archive;
}

// A restore of picked entries reads only their local headers: a lying one is still refused, and
// so is one whose data holds another entry or shares its start with one.
TEST(Hostile, LyingEntriesAreRefusedWhenPickedAlone) {
    const std::string content(1000, 'x');
    const struct {
        const char* name;
        std::string bytes;
        const char* picked;
    } cases[] = {
        {"20 central entries on the same data", SharedData(20, content), "f07.txt"},
        {"local header with another method", WithLocal(kLocalMethod, 8, 2), "a.txt"},
        {"local header with another compressed size", WithLocal(kLocalCompressed, 3, 4), "a.txt"},
        {"central name renamed to the other entry's", WithNameChanged(false, "b.txt", "a.txt"), "a.txt"},
        {"local name with one byte changed", WithNameChanged(true, "a.txt", "A.txt"), "a.txt"},
        {"local header missing", WithLocal(0, 0x12345678, 4), "a.txt"},
        {"data running over the next entry", FirstEntryOverSecond(), "a.txt"},
    };
    ScratchFolder scratch;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.utf8("picked" + std::to_string(n) + ".zip");
        const std::string target = "picked-out" + std::to_string(n++);
        WriteFile(U8(path), c.bytes);
        fs::create_directories(scratch.path(target));
        ExtractChoice choice;
        const std::string picked = c.picked;
        choice.picked = [picked](std::string_view name) { return name == picked; };
        ExtractResult extracted = ExtractPicked(path, scratch.utf8(target), choice);
        EXPECT_FALSE(extracted.ok);
        EXPECT_EQ(extracted.extracted, 0);
        EXPECT_TRUE(fs::is_empty(scratch.path(target)));
    }
}

TEST(Hostile, ArchivesThatTellTheTruthStillRead) {
    const std::string content(1000, 'x');
    ScratchFolder scratch;
    const struct {
        const char* name;
        std::string bytes;
        std::size_t entries;
    } cases[] = {
        {"one copy of the shared data", SharedData(1, content), 1},
        {"two stored files", BuildStoredArchive({{"a.txt", "first file"}, {"b.txt", "second"}}), 2},
        {"empty files side by side", BuildStoredArchive({{"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}}), 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.utf8("good" + std::to_string(n++) + ".zip");
        WriteFile(U8(path), c.bytes);
        ArchiveCheck check = VerifyArchive(path);
        EXPECT_TRUE(check.sound) << check.detail;
        EXPECT_EQ(check.entries, static_cast<int>(c.entries));
    }
}

}  // namespace
}  // namespace bv::zip
