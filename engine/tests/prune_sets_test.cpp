// Removing old sets by the retention rules, on real files under Wine: only the set's own names
// in its folder go, other names and stray files stay, a set whose date cannot be read or that
// a restore holds stays, a dry run removes nothing.
#include "engine/prune_sets.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/recycle_bin.h"
#include "engine/restore_picked.h"
#include "engine/tests/restore_support.h"
#include "engine/tests/scratch_folder.h"
#include "win/text.h"
#include "win/unique_handle.h"
#include "zip/zip_engine.h"

namespace {

using namespace bv::test;

// A date as the index holds it: the user's short date and long time.
std::string DateText(WORD year, WORD month, WORD day) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = 10;
    time.wMinute = 20;
    time.wSecond = 30;
    wchar_t date[128] = {}, clock[128] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128);
    return bv::Narrow(date) + " " + bv::Narrow(clock);
}

void WriteIndex(const std::string& folder, const std::string& stem, const std::string& name, const std::string& date,
                const std::string& dirs = "") {
    WriteFileBytes(folder + stem + ".ini",
                   "[Dirs]\r\n" + dirs + stem + "0=C:\\x\\\r\n\r\n[General]\r\nName=" + name + "\r\nDate=" + date + "\r\n");
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    bv::UniqueFind find(FindFirstFileW(bv::Widen(folder + "*").c_str(), &found));
    if (!find) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(bv::Narrow(found.cFileName));
    } while (FindNextFileW(find.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

class PruneSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bv::SetUseRecycleBin(false);
        folder_ = scratch_.path() + "sets\\";
        CreateDirectoryW(bv::Widen(folder_).c_str(), nullptr);
        // The oldest set; its index also names a file outside the folder.
        WriteIndex(folder_, "S-1000", "S", DateText(2020, 1, 1), "..\\dehors=C:\\y\\\r\n");
        for (const char* file : {"S-1000.log", "S-10000.zip", "S-10001.reg"}) WriteFileBytes(folder_ + file, "12345");
        WriteFileBytes(scratch_.path() + "dehors.zip", "not a member");
        // The newest; "S-100010.zip" is its first archive, not the tenth of S-1000.
        WriteIndex(folder_, "S-10001", "S", DateText(2020, 4, 1));
        for (const char* file : {"S-10001.log", "S-100010.zip"}) WriteFileBytes(folder_ + file, "12345");
        // A set whose date cannot be read, one that a restore holds, another name, a stray file.
        WriteIndex(folder_, "S-2000", "S", "pas une date");
        WriteFileBytes(folder_ + "S-20000.zip", "12345");
        WriteIndex(folder_, "S-3000", "S", DateText(2020, 2, 1));
        WriteFileBytes(folder_ + "S-30000.zip", "12345");
        WriteIndex(folder_, "T-500", "T", DateText(2019, 1, 1));
        WriteFileBytes(folder_ + "T-5000.zip", "12345");
        WriteFileBytes(folder_ + "S-notes.txt", "stray");
    }
    void TearDown() override { bv::SetUseRecycleBin(true); }

    bv::PruneResult Prune(bool dryRun) {
        bv::PruneRequest request;
        request.folder = folder_;
        request.name = "S";
        request.rules.keepAll = false;
        request.rules.last = 1;
        request.dryRun = dryRun;
        return bv::PruneSets(request);
    }

    const bv::PrunedSet* Find(const bv::PruneResult& result, const std::string& stem) {
        for (const bv::PrunedSet& set : result.sets)
            if (set.indexPath == folder_ + stem + ".ini") return &set;
        return nullptr;
    }

    ScratchFolder scratch_{"bv prune test"};
    std::string folder_;
};

TEST_F(PruneSetsTest, OnlyTheOwnNamesOfASetTheRulesLetGoAreRemoved) {
    // A restore holds its set's index open.
    bv::UniqueFile held(CreateFileW(bv::Widen(folder_ + "S-3000.ini").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const std::vector<std::string> before = Names(folder_);

    bv::PruneResult dry = Prune(true);
    EXPECT_EQ(Names(folder_), before);
    EXPECT_EQ(dry.setsOfName, 4);
    EXPECT_EQ(dry.removed, 1);
    EXPECT_EQ(dry.bytesFreed, std::uint64_t(15 + bv::test::ReadFileBytes(folder_ + "S-1000.ini").size()));
    ASSERT_TRUE(Find(dry, "S-1000"));
    EXPECT_EQ(Find(dry, "S-1000")->fate, bv::PrunedSet::Fate::WouldGo);

    bv::PruneResult result = Prune(false);
    EXPECT_EQ(result.removed, 1);
    EXPECT_EQ(result.bytesFreed, dry.bytesFreed);
    ASSERT_EQ(result.sets.size(), 3u);
    EXPECT_EQ(Find(result, "S-1000")->fate, bv::PrunedSet::Fate::Removed);
    EXPECT_EQ(Find(result, "S-2000")->fate, bv::PrunedSet::Fate::Undated);
    EXPECT_EQ(Find(result, "S-3000")->fate, bv::PrunedSet::Fate::Held);
    EXPECT_FALSE(Find(result, "S-10001"));

    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (name != "S-1000.ini" && name != "S-1000.log" && name != "S-10000.zip" && name != "S-10001.reg")
            expected.push_back(name);
    EXPECT_EQ(Names(folder_), expected);
    EXPECT_EQ(bv::test::ReadFileBytes(scratch_.path() + "dehors.zip"), "not a member");

    // Once the restore has ended, the held set goes too.
    held.reset();
    result = Prune(false);
    EXPECT_EQ(result.removed, 1);
    EXPECT_EQ(Find(result, "S-3000")->fate, bv::PrunedSet::Fate::Removed);
    EXPECT_EQ(Names(folder_), (std::vector<std::string>{"S-10001.ini", "S-10001.log", "S-100010.zip", "S-2000.ini",
                                                        "S-20000.zip", "S-notes.txt", "T-500.ini", "T-5000.zip"}));
}

// A restore of picked files holds its set's index as a whole restore does: a prune run meanwhile
// (a scheduled backup's retention) leaves the set where it is.
TEST_F(PruneSetsTest, APickedRestoreHoldsItsSetWhileItRuns) {
    const std::string source = scratch_.path() + "src\\";
    CreateDirectoryW(bv::Widen(source).c_str(), nullptr);
    WriteFileBytes(source + "a.txt", "picked");
    ASSERT_TRUE(bv::zip::AddFolder(source, folder_ + "S-9000.zip", 6, "").ok);
    WriteFileBytes(folder_ + "S-900.ini",
                   "[Dirs]\r\nS-9000=" + source + "\r\n\r\n[General]\r\nName=S\r\nDate=" + DateText(2019, 6, 1) + "\r\n");
    bv::PruneResult pruned;
    bool pruneRun = false;
    bv::RunEvents events;
    // Once the restore has begun: its bar of items is set when it knows what it restores.
    events.totalProgress = [&](int, int) {
        if (!pruneRun) pruned = Prune(false);
        pruneRun = true;
    };
    bv::PickedRestoreRequest request;
    request.indexPath = folder_ + "S-900.ini";
    request.picks = {source + "a.txt"};
    request.target = scratch_.path() + "out";
    const bv::RunResult restored = bv::RestorePicked(request, events);
    EXPECT_EQ(restored.outcome, bv::RunOutcome::Done);
    ASSERT_TRUE(pruneRun);
    ASSERT_TRUE(Find(pruned, "S-900"));
    EXPECT_EQ(Find(pruned, "S-900")->fate, bv::PrunedSet::Fate::Held);
    EXPECT_EQ(ReadFileBytes(scratch_.path() + "out\\src\\a.txt"), "picked");
    EXPECT_EQ(GetFileAttributesW(bv::Widen(folder_ + "S-9000.zip").c_str()) != INVALID_FILE_ATTRIBUTES, true);
    // Once it has ended, the set goes by the rules.
    EXPECT_EQ(Find(Prune(false), "S-900")->fate, bv::PrunedSet::Fate::Removed);
}

TEST_F(PruneSetsTest, TheRecycleBinTakesTheFilesWhenThePreferenceSaysSo) {
    bv::SetUseRecycleBin(true);
    const std::string trash = TrashFilesFolder();
    WriteFileBytes(folder_ + "S-30000.zip", "held no more");
    bv::PruneResult result = Prune(false);
    EXPECT_EQ(result.removed, 2);
    for (const char* gone : {"S-1000.ini", "S-1000.log", "S-10000.zip", "S-10001.reg", "S-3000.ini", "S-30000.zip"}) {
        EXPECT_EQ(GetFileAttributesW(bv::Widen(folder_ + gone).c_str()), INVALID_FILE_ATTRIBUTES) << gone;
        EXPECT_TRUE(PathExists(trash + gone)) << gone;
    }
    EXPECT_EQ(ReadFileBytes(trash + "S-30000.zip"), "held no more");
    for (const char* gone : {"S-1000.ini", "S-1000.log", "S-10000.zip", "S-10001.reg", "S-3000.ini", "S-30000.zip"}) {
        DeleteFileW(bv::Widen(trash + gone).c_str());
        DeleteFileW(bv::Widen(trash + "..\\info\\" + gone + ".trashinfo").c_str());
    }
}

TEST_F(PruneSetsTest, NoSetOfThatName) {
    bv::PruneRequest request;
    request.folder = folder_;
    request.name = "Inconnu";
    request.rules.keepAll = false;
    request.rules.last = 1;
    bv::PruneResult result = bv::PruneSets(request);
    EXPECT_EQ(result.setsOfName, 0);
    EXPECT_TRUE(result.sets.empty());
}

TEST(ReadSetDateTest, TheIndexDateInTheUsersFormat) {
    auto date = bv::ReadSetDate(DateText(2026, 12, 17));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->year, 2026);
    EXPECT_EQ(date->month, 12);
    EXPECT_EQ(date->day, 17);
    EXPECT_EQ(date->hour, 10);
    EXPECT_EQ(date->minute, 20);
    EXPECT_EQ(date->second, 30);
    for (const char* bad : {"", "pas une date", "99/99/9999 99:99:99"}) EXPECT_FALSE(bv::ReadSetDate(bad)) << bad;
}

}  // namespace
