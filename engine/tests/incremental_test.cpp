// Sets of only what changed, made, read, checked, restored and pruned through the real engine
// under Wine: the state at each set of a chain, change detection, and chains that break.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/backup_names.h"
#include "base/ini_document.h"
#include "engine/backup_restore.h"
#include "engine/create_backup.h"
#include "engine/prune_sets.h"
#include "engine/restore_picked.h"
#include "engine/set_chain.h"
#include "engine/set_model.h"
#include "engine/verify_set.h"
#include "engine/tests/scratch_folder.h"
#include "win/text.h"
#include "zip/zip_directory.h"
#include "zip/zip_engine.h"

namespace bv {
namespace {

using test::ScratchFolder;
using Tree = std::map<std::string, std::string>;

// The search starts at index 3 to pass over the drive root: for C:\a\b\f.txt it makes C:\a, then
// C:\a\b. A folder that already exists makes CreateDirectoryW fail, which is ignored.
void Put(const std::string& path, const std::string& bytes) {
    // Every folder on the way is made.
    for (std::size_t cut = path.find('\\', 3); cut != std::string::npos; cut = path.find('\\', cut + 1))
        CreateDirectoryW(Widen(path.substr(0, cut)).c_str(), nullptr);
    test::WriteFileBytes(path, bytes);
}

// Recurses with the path below the starting folder, which becomes the key, so trees read from two
// different places compare equal. Empty folders leave no entry, and a missing folder gives an
// empty tree.
void ReadTree(const std::string& folder, const std::string& below, Tree& tree) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Widen(folder + below + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ReadTree(folder, below + name + "\\", tree);
        else tree[below + name] = test::ReadFileBytes(folder + below + name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

Tree TreeOf(const std::string& folder) {
    Tree tree;
    ReadTree(folder, "", tree);
    return tree;
}

// Joins the two halves of the FILETIME into one count of 100 ns units, so that SetWriteTime can
// put back exactly the same value. A file that cannot be read gives 0.
std::int64_t WriteTimeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data);
    return std::int64_t((std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
}

void SetWriteTime(const std::string& path, std::int64_t time) {
    HANDLE h = CreateFileW(Widen(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME ft{DWORD(time), DWORD(std::uint64_t(time) >> 32)};
    // The null pointers leave the creation and access times alone; only the write time is changed.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

// A source folder, a destination and the sets made so far.
struct Series {
    // Declared first because the source and destination paths are built from it.
    ScratchFolder scratch{"bv incremental test"};
    std::string source = scratch.path() + "Données\\";
    std::string destination = scratch.path() + "Sauvegardes";
    std::vector<std::string> sets;
    // High enough that no chain in these tests reaches a periodic full set unless the test lowers
    // it.
    int fullEvery = 99;

    std::string password;

    // Warnings are accepted here, only a failure is reported. A run that gives an index path adds
    // it to sets, so sets stays in the order made, oldest first.
    RunResult Backup(bool incremental = true) {
        BackupRequest request;
        request.password = password;
        request.name = "Suite";
        request.destination = destination;
        request.folders = {source};
        request.incremental = incremental;
        request.fullEvery = fullEvery;
        RunResult result = CreateBackup(request, RunEvents{});
        EXPECT_NE(result.outcome, RunOutcome::Failed) << (result.problems.empty() ? "" : result.problems[0].detail);
        if (!result.indexPath.empty()) sets.push_back(result.indexPath);
        return result;
    }
    // The state at a set, restored as a whole into another folder.
    Tree StateAt(const std::string& indexPath) {
        // Each call restores into a newly numbered folder, so files from an earlier restore cannot
        // hide one that is missing. No password is passed, so this serves sets in clear only.
        const std::string target = scratch.path() + "état " + std::to_string(++restores) + "\\";
        CreateDirectoryW(Widen(target).c_str(), nullptr);
        PickedRestoreRequest request;
        request.indexPath = indexPath;
        request.target = target;
        RunResult result = RestorePicked(request, RunEvents{});
        EXPECT_EQ(result.outcome, RunOutcome::Done) << (result.problems.empty() ? "" : result.problems[0].item + " " + result.problems[0].detail);
        return TreeOf(target + "Données\\");
    }
    int restores = 0;
};

// An archive that is absent or unreadable counts as 0 entries, which is how a step with nothing to
// store is recognised.
std::size_t EntriesIn(const std::string& archive) {
    ArchiveReading reading = ReadArchive(archive);
    return reading.read ? reading.directory.entries.size() : 0;
}

TEST(IncrementalSets, EachSetOfAChainGivesBackTheStateAtIt) {
    Series series;
    std::vector<Tree> states;
    std::vector<std::size_t> held;  // the entries each set's archive holds (0: no archive)
    struct Step {
        const char* what;
        std::function<void(Series&)> change;
        std::size_t entries;
    };
    const std::string& s = series.source;
    // Each count is what that step alone must store. The second step stores d.txt and the changed
    // a.txt, hence 2. In the third the deletion stores nothing, while the renamed file is stored
    // under its new name, hence 1.
    const std::vector<Step> steps = {
        {"first set", [&](Series&) { Put(s + "a.txt", "un"); Put(s + "sous\\b.txt", "deux"); Put(s + "c.txt", "trois"); }, 3},
        {"a file added, one changed", [&](Series&) { Put(s + "d.txt", "quatre"); Put(s + "a.txt", "UN!"); }, 2},
        {"a file deleted, one renamed", [&](Series&) {
             DeleteFileW(Widen(s + "c.txt").c_str());
             MoveFileW(Widen(s + "sous\\b.txt").c_str(), Widen(s + "sous\\bb.txt").c_str());
         }, 1},
        {"changed at the same size, its write time put back", [&](Series&) {
             // "UN!" and "uN?" are both 3 bytes and the old write time is put back, so neither
             // size nor write time tells the change. The step still expects one entry, so
             // detection has to rest on something more.
             const std::int64_t before = WriteTimeOf(s + "a.txt");
             Sleep(20);
             Put(s + "a.txt", "uN?");
             SetWriteTime(s + "a.txt", before);
         }, 1},
        {"nothing changed", [&](Series&) {}, 0},
        {"a deleted file added again", [&](Series&) { Put(s + "c.txt", "encore"); }, 1},
    };
    for (const Step& step : steps) {
        step.change(series);
        // Taken before the backup, so states[k] is what sets[k] must give back. The size check
        // below stops the test if the two lists fall out of step.
        states.push_back(TreeOf(s));
        const RunResult result = series.Backup();
        ASSERT_EQ(series.sets.size(), states.size()) << step.what;
        // Index 0 is the series' single source folder.
        const std::string archive = FolderArchivePath(series.scratch.path() + "Sauvegardes\\", StemOfIndexFile(series.sets.back()), 0);
        EXPECT_EQ(EntriesIn(archive), step.entries) << step.what << ": " << result.setKind;
    }
    // Runs once all the sets exist, so it also shows that later sets leave the earlier ones
    // readable. Only the first is full; each later one needs the sets before it.
    for (std::size_t k = 0; k < series.sets.size(); ++k) {
        EXPECT_EQ(SummaryOf(series.sets[k]).kind, k == 0 ? SetIndex::Kind::Full : SetIndex::Kind::Incremental) << k;
        EXPECT_EQ(series.StateAt(series.sets[k]), states[k]) << steps[k].what;
        EXPECT_EQ(VerifySet(series.sets[k], RunEvents{}).outcome, RunOutcome::Done) << steps[k].what;
    }
    // A whole restore with the folders emptied first gives exactly the state at the set: a file
    // deleted before it does not come back.
    Put(s + "intrus.txt", "x");
    RestoreRequest restore;
    // The third set's state is a.txt with "UN!", d.txt and sous\bb.txt. The source now also holds
    // intrus.txt and the c.txt added again in the last step, and cleaning must remove both.
    restore.indexPath = series.sets[2];
    restore.options.cleanFolders = true;
    EXPECT_EQ(RestoreSet(restore, RunEvents{}).outcome, RunOutcome::Done);
    EXPECT_EQ(TreeOf(s), states[2]);
}

// Four sets are made: two with "premier", one with "second" and one with no password. Each change
// of password, its removal included, must break the chain, giving full, incremental, full, full.
TEST(IncrementalSets, AnotherPasswordStartsAFullSetAndAnEncryptedListNeedsThePassword) {
    Series series;
    Put(series.source + "a.txt", "un");
    series.password = "premier";
    series.Backup();
    Put(series.source + "b.txt", "deux");
    series.Backup();
    series.password = "second";
    Put(series.source + "c.txt", "trois");
    const RunResult changed = series.Backup();
    series.password.clear();
    const RunResult clear = series.Backup();
    std::vector<SetIndex::Kind> kinds;
    for (const std::string& set : series.sets) kinds.push_back(SummaryOf(set).kind);
    using K = SetIndex::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Full, K::Incremental, K::Full, K::Full})) << changed.setKind << " / " << clear.setKind;
    std::string fault;
    // Neither a missing nor a wrong password opens the list; only the one the set was made with
    // does. The password of a later set is of no use for an earlier one.
    EXPECT_FALSE(ReadSetFileList(series.sets[1], "", fault));
    EXPECT_FALSE(ReadSetFileList(series.sets[1], "second", fault));
    EXPECT_TRUE(ReadSetFileList(series.sets[1], "premier", fault)) << fault;
    EXPECT_EQ(VerifySet(series.sets[1], RunEvents{}, "premier").outcome, RunOutcome::Done);
    // The list holds the files' CRCs: encrypted with the set, and in clear in a set in clear.
    EXPECT_EQ(zip::CheckPassword(FileListPathOf(series.sets[1]), ""), zip::PasswordCheck::Needed);
    EXPECT_EQ(zip::CheckPassword(FileListPathOf(series.sets[3]), ""), zip::PasswordCheck::NotEncrypted);
}

TEST(IncrementalSets, AFullSetComesEveryNSetsAndWhenAskedFor) {
    Series series;
    // With 3, the sets run full, incremental, incremental, full, incremental. The sixth would be
    // incremental by that count, so its being full comes from the request alone. Nothing changes
    // between the runs, yet each still makes a set.
    series.fullEvery = 3;
    Put(series.source + "a.txt", "un");
    for (int i = 0; i < 5; ++i) series.Backup();
    series.Backup(false);
    std::vector<SetIndex::Kind> kinds;
    for (const std::string& set : series.sets) kinds.push_back(SummaryOf(set).kind);
    using K = SetIndex::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Full, K::Incremental, K::Incremental, K::Full, K::Incremental, K::Full}));
}

// Rewrites a key of a set's index.
void SetIndexValue(const std::string& indexPath, std::string_view section, std::string_view key, const std::string& value) {
    IniDocument index = IniDocument::Open(indexPath);
    index.Set(section, key, value);
    // Commit gives a false value on success. The check matters: with an unwritten change the chain
    // would stay whole and the case would test nothing.
    ASSERT_FALSE(index.Commit());
}

TEST(IncrementalSets, ABrokenChainIsNamedAndNothingIsRestoredFromIt) {
    struct Case {
        const char* what;
        std::function<void(Series&)> damage;
    };
    // Each case damages one link of a chain of three sets, where set 2 is made on set 1 and set 1
    // on set 0. In the loop, set 1 is made to name set 2 as its base, so following the bases goes
    // 2, 1, 2 without reaching a full set.
    const std::vector<Case> cases = {
        {"its base removed", [](Series& s) { DeleteFileW(Widen(s.sets[0]).c_str()); }},
        {"a loop", [](Series& s) { SetIndexValue(s.sets[1], kIndexSectionIncremental, kIndexKeyBase, StemOfIndexFile(s.sets[2])); }},
        {"a base of another name", [](Series& s) { SetIndexValue(s.sets[0], kIndexSectionGeneral, kIndexKeyName, "Autre"); }},
        {"a base outside the folder", [](Series& s) { SetIndexValue(s.sets[1], kIndexSectionIncremental, kIndexKeyBase, "..\\x"); }},
        {"a damaged list", [](Series& s) {
             const std::string list = FileListPathOf(s.sets[2]);
             std::string bytes = test::ReadFileBytes(list);
             // Flipping bits inside the list keeps its length, so the damage has to be found from
             // the content.
             bytes[bytes.size() / 3] ^= 0x55;
             test::WriteFileBytes(list, bytes);
         }},
        {"a list naming a set that does not exist", [](Series& s) {
             std::string fault;
             std::optional<FileList> list = ReadSetFileList(s.sets[2], "", fault);
             ASSERT_TRUE(list) << fault;
             // The list is written again in good form, so it reads without fault; what is wrong is
             // the set named as holding the file's bytes.
             list->folders[0].files[0].holder = "Suite-17969999990";
             std::string why;
             ASSERT_TRUE(WriteSetFileList(*list, "x.txt", FileListPathOf(s.sets[2]), "", why)) << why;
         }},
        {"a cut list", [](Series& s) {
             const std::string list = FileListPathOf(s.sets[2]);
             // The list is a zip file, whose directory stands at the end, so keeping the first 40
             // bytes loses it.
             test::WriteFileBytes(list, test::ReadFileBytes(list).substr(0, 40));
         }},
    };
    for (const Case& c : cases) {
        Series series;
        Put(series.source + "a.txt", "un");
        series.Backup();
        Put(series.source + "b.txt", "deux");
        series.Backup();
        Put(series.source + "c.txt", "trois");
        series.Backup();
        c.damage(series);
        const RunResult verified = VerifySet(series.sets[2], RunEvents{});
        EXPECT_EQ(verified.outcome, RunOutcome::Failed) << c.what;
        // Removed so that a restore which wrote anything before noticing the break would bring it
        // back. The check on its attributes below expects it to be still absent.
        DeleteFileW(Widen(series.source + "a.txt").c_str());
        RestoreRequest restore;
        restore.indexPath = series.sets[2];
        const RunResult restored = RestoreSet(restore, RunEvents{});
        EXPECT_EQ(restored.outcome, RunOutcome::Failed) << c.what;
        EXPECT_FALSE(GetFileAttributesW(Widen(series.source + "a.txt").c_str()) != INVALID_FILE_ATTRIBUTES) << c.what;
        // The next run does not build on it: it makes a full set and says why.
        const RunResult next = series.Backup();
        // If the run had made no set, back() would still be set 2, which is incremental, and this
        // check would fail too.
        EXPECT_EQ(SummaryOf(series.sets.back()).kind, SetIndex::Kind::Full) << c.what << ": " << next.setKind;
    }
}

TEST(IncrementalSets, AMiddleArchiveDamagedLosesItsFilesOnly) {
    Series series;
    Put(series.source + "a.txt", "un");
    series.Backup();
    Put(series.source + "b.txt", std::string(5000, 'b'));
    series.Backup();
    Put(series.source + "c.txt", "trois");
    series.Backup();
    // The second set's archive holds b.txt only: a.txt is in the first and c.txt in the third. Its
    // index and list stay intact, so the chain can still be followed and the restore ends with
    // warnings, not as failed.
    const std::string middle = FolderArchivePath(series.scratch.path() + "Sauvegardes\\", StemOfIndexFile(series.sets[1]), 0);
    std::string bytes = test::ReadFileBytes(middle);
    bytes[60] ^= 0x55;
    test::WriteFileBytes(middle, bytes);
    RestoreRequest restore;
    restore.indexPath = series.sets[2];
    // Empties the source first; otherwise the b.txt already there would hide that it was not
    // restored.
    restore.options.cleanFolders = true;
    const RunResult restored = RestoreSet(restore, RunEvents{});
    EXPECT_EQ(restored.outcome, RunOutcome::DoneWithWarnings);
    bool named = false;
    // The problem must name the damaged archive itself, not the set being restored, so the user
    // knows which file is bad.
    for (const Problem& p : restored.problems) named = named || p.item == middle;
    EXPECT_TRUE(named);
    // The loss stays with the one archive: the files held by the sets before and after it come
    // back.
    EXPECT_EQ(TreeOf(series.source), (Tree{{"a.txt", "un"}, {"c.txt", "trois"}}));
}

TEST(IncrementalSets, RetentionKeepsEverySetAKeptSetIsMadeOn) {
    Series series;
    Put(series.source + "a.txt", "un");
    for (int i = 0; i < 5; ++i) {
        Put(series.source + "f" + std::to_string(i) + ".txt", std::to_string(i));
        series.Backup();
    }
    const Tree now = TreeOf(series.source);
    PruneRequest prune;
    prune.folder = series.destination;
    prune.name = "Suite";
    // With keepAll off and last at 2, the rules by themselves hold only the two newest of the five
    // sets.
    prune.rules.keepAll = false;
    prune.rules.last = 2;
    const PruneResult pruned = PruneSets(prune);
    EXPECT_EQ(pruned.removed, 0);
    int keptForChain = 0;
    for (const PrunedSet& set : pruned.sets) keptForChain += set.fate == PrunedSet::Fate::KeptForChain;
    // Sets 3 and 4 are kept by the rule. They are built on 0, 1 and 2, which makes three kept for
    // the chain and none removed.
    EXPECT_EQ(keptForChain, 3);
    // Pruning must also leave the files of the kept sets untouched, so each one is verified and
    // the newest restored.
    for (const std::string& set : series.sets) EXPECT_EQ(VerifySet(set, RunEvents{}).outcome, RunOutcome::Done);
    EXPECT_EQ(series.StateAt(series.sets.back()), now);
    // Once the two newest sets are a new full set and one made on it, the old chain may go.
    series.Backup(false);
    Put(series.source + "g.txt", "g");
    series.Backup();
    // There are now seven sets. The two newest, 5 and 6, form a chain of their own, so nothing
    // kept needs sets 0 to 4 and all five go.
    EXPECT_EQ(PruneSets(prune).removed, 5);
    // Restoring after the removal proves that the new chain took nothing from the old one.
    EXPECT_EQ(series.StateAt(series.sets.back()), TreeOf(series.source));
}

}  // namespace
}  // namespace bv
