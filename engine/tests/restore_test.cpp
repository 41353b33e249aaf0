// Restoring backup sets under Wine: archives made by the archive engine, keys through reg.exe.
#include "engine/backup_restore.h"
#include "engine/backup_sets.h"
#include "engine/recycle_bin.h"
#include "engine/registry_tool.h"
#include "shell/restore_report.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/restore_support.h"
#include "engine/tests/scratch_folder.h"
#include "engine/tests/test_registry.h"
#include "win/text.h"
#include "zip/tests/zip_builder.h"
#include "zip/zip_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace bv::test;

// Runs real restores of small backup sets, on disk and in the registry, and compares the boxes
// shown, the status lines, the result and what is left afterwards. A test builds its set with
// BackupSet (archives and exports first, then the index naming them), changes the live files or
// keys, then calls Run of the fixture, which leaves `result` and `status` to be checked. The last
// test calls RestoreSet itself on a table of cases, whose arranging step returns the check to run.
// The recycle preference, the current folder and the fixture drives outlive a single restore, so
// tests that change them set them again.
const std::string kFinalMessage = R"(Restoration terminé en \d\d H \d\d Min \d\d Sec)";

std::string ExtractErrors(const std::string& archive) {
    return "Il y a eu une ou plusieurs erreur lors de la\r\ndécompression de \"" + archive + "\"";
}

std::string AllFilesExist(const std::string& archive) {
    return "\"" + archive + "\": aucun fichier restauré: tous les fichiers existent déjà";
}

// A backup folder with one set "S-1": folder archives S-1<i>.zip, key exports S-1<j>.reg.
class BackupSet {
public:
    // Leaves folder_ empty, which is how Folder() knows to use the scratch folder.
    BackupSet() = default;
    // A set kept in `folder` (ending with "\") rather than in a scratch folder of its own.
    explicit BackupSet(std::string folder) : folder_(std::move(folder)) {}
    // The other paths are made by plain concatenation onto this one, so it must end with "\". An
    // empty folder_ stands for "none given", not for the current folder.
    std::string Folder() const { return folder_.empty() ? set_.path() : folder_; }
    std::string IndexPath() const { return Folder() + "S-1.ini"; }
    // The number follows the set name with nothing between: folder 0 is S-10.zip and folder 1 is
    // S-11.zip. That is why the index lines in the tests read "S-10=..." and "S-11=...", the
    // entry's key being the archive's name without its extension.
    std::string Archive(int i) const { return Folder() + "S-1" + std::to_string(i) + ".zip"; }
    // Numbered like the archives, so key 0 is S-10.reg and may stand beside S-10.zip; the
    // extension and the index section tell the two apart.
    std::string ExportBase(int j) const { return Folder() + "S-1" + std::to_string(j); }

    // Archives `source` with the archive engine as folder number i.
    void AddFolder(int i, const std::string& source) {
        // The source is read at this moment, so a test must fill it before this call. A failed
        // assertion leaves only this helper: the test that called it goes on.
        auto result = bv::zip::AddFolder(source, Archive(i), 6, "Créé avec Brimvault");
        ASSERT_TRUE(result.ok) << result.error;
    }
    void AddRawArchive(int i, const std::string& bytes) { WriteFileBytes(Archive(i), bytes); }
    // Exports the key as it stands now. Tests therefore call this before they change or delete the
    // live key, and the export keeps the saved state to compare with.
    void AddKey(int j, const std::string& keyPath) { ASSERT_EQ(bv::ExportKey(keyPath, ExportBase(j) + ".reg"), 0); }

    // Writes the index file.
    void Index(const std::vector<std::string>& dirs, const std::vector<std::string>& keys) {
        // Nothing checks here that the archives or exports named exist, which lets a test name one
        // that is missing on purpose.
        WriteIndexFile(Folder() + "S-1.ini", dirs, keys);
    }

private:
    // Made even when a folder was given to the constructor; it then simply stays unused.
    ScratchFolder set_{"bv restore set"};
    std::string folder_;
};

// A source folder with a.txt and sub\b.txt, and a destination that already holds an older
// a.txt and a file of its own.
struct Folders {
    // The three files cover the three situations a restore meets: a.txt is on both sides with
    // different bytes, sub\b.txt is only in the source, own.txt only in the destination. What is
    // left of each tells whether the folder was emptied, written over or only completed.
    ScratchFolder source{"bv restore source"};
    ScratchFolder place{"bv restore destination"};
    std::string destination;
    Folders() {
        WriteFileBytes(source.path() + "a.txt", "new a");
        CreateDirectoryW(bv::Widen(source.path() + "sub").c_str(), nullptr);
        WriteFileBytes(source.path() + "sub\\b.txt", "new b");
        // One level below the scratch folder, so a test can also look for things made beside it.
        // The name "target" matters: the recycle test looks for target\own.txt in the trash.
        destination = place.path() + "target\\";
        CreateDirectoryW(bv::Widen(destination).c_str(), nullptr);
        WriteFileBytes(destination + "a.txt", "old a");
        WriteFileBytes(destination + "own.txt", "own");
    }
};

// Common state of the tests. Googletest makes a new object for each test, but a test may call Run
// several times: `result` is then replaced, while `status` keeps the lines of the earlier runs and
// `cancel` keeps its last value.
class Restore : public ::testing::Test {
protected:
    // The preference is kept by the engine, outside this object, so it is set for each test. It
    // starts off, and a test that wants the trash turns it on itself. TearDown runs even when an
    // assertion ended the test early, so no test leaves its own choice to the next.
    void SetUp() override { bv::SetUseRecycleBin(false); }
    void TearDown() override { bv::SetUseRecycleBin(true); }

    // Restores the set with the options as the Restore tab does: the plan read first, then the
    // run, then its messages, every box answered with OK. The result stays in `result`.
    std::vector<SeenBox> Run(const std::string& indexPath, bool cleanFolders, bool overwriteFiles, bool cleanKeys,
                             bool overwriteKeys) {
        // The braces are filled by position: clean folders, overwrite files, clean keys, overwrite
        // keys. Four booleans in the wrong order would still compile.
        bv::RestoreRequest request{indexPath, {cleanFolders, overwriteFiles, cleanKeys, overwriteKeys}, {}};
        // Read before the run; here it serves to tell ShowRestoreResult whether the index named at
        // least one folder or key.
        bv::RestorePlan plan = bv::PlanRestore(request);
        bv::RunEvents events;
        events.status = status.Sink();
        // Reads the member anew at each call, so a handler that sets `cancel` during the run is
        // heeded by that same run.
        events.cancelRequested = [this] { return cancel; };
        // Taken over at this point: a test must set `skipped` before it calls Run.
        events.fileSkipped = skipped;
        // Must exist before the restore and the messages that follow, since both happen inside
        // this call and the boxes are to be answered and recorded from the first one on.
        BoxAnswerer boxes(IDOK);
        result = bv::RestoreSet(request, events);
        bv::ShowRestoreResult(result, plan.folders + plan.keys > 0);
        Sleep(50);
        return boxes.Seen();
    }
    std::vector<SeenBox> Run(const BackupSet& set, bool cleanFolders, bool overwriteFiles, bool cleanKeys,
                             bool overwriteKeys) {
        return Run(set.IndexPath(), cleanFolders, overwriteFiles, cleanKeys, overwriteKeys);
    }
    // Looks at the problems of the latest run only; the notes of a result are a separate list and
    // are not counted.
    size_t Count(bv::Problem::Kind kind) const {
        return size_t(std::count_if(result.problems.begin(), result.problems.end(), [&](auto& p) { return p.kind == kind; }));
    }
    // Never cleared between runs of one test, so a check that a line is absent also covers the
    // runs before it.
    StatusLog status;
    bool cancel = false;  // the user's cancel, read by the run between items
    bv::RunResult result;
    std::function<void(const std::string&)> skipped;
};

std::string Texts(const std::vector<SeenBox>& boxes) {
    std::string all;
    for (const auto& box : boxes) all += box.caption + ": " + box.text + "\n";
    return all;
}

// Only the last box is looked at, and the whole text must match: "Restoration terminé en 00 H 01
// Min 05 Sec" passes, the same with "0 H" or with words after it does not. The test for an empty
// list comes first because back() on an empty vector is undefined.
bool EndsWithFinalMessage(const std::vector<SeenBox>& boxes) {
    return !boxes.empty() && boxes.back().caption == "Information" &&
           std::regex_match(boxes.back().text, std::regex(kFinalMessage));
}

TEST_F(Restore, FolderOptionsDecideWhatHappensToExistingFiles) {
    struct Case {
        bool clean, overwrite;
        const char* a;
        bool ownLeft;
    };
    // With both options off, a.txt exists and is kept, so "old a" stays; overwriting gives "new a"
    // but leaves own.txt alone. Emptying removes both files first, so a.txt comes back as "new a"
    // whether or not overwriting is on, and own.txt is gone.
    const Case cases[] = {
        {false, false, "old a", true},
        {false, true, "new a", true},
        {true, false, "new a", false},
        {true, true, "new a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clean " << c.clean << " overwrite " << c.overwrite);
        // New folders and a new set for each case, because a run changes the destination the next
        // case would start from.
        Folders folders;
        BackupSet set;
        set.AddFolder(0, folders.source.path());
        set.Index({"S-10=" + folders.destination}, {});
        auto boxes = Run(set, c.clean, c.overwrite, false, false);
        // One box even when nothing may be overwritten: sub\b.txt is missing from the destination,
        // so something does come out of the archive and there is no message about existing files.
        ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
        EXPECT_TRUE(EndsWithFinalMessage(boxes)) << Texts(boxes);
        EXPECT_EQ(ReadFileBytes(folders.destination + "a.txt"), c.a);
        EXPECT_EQ(ReadFileBytes(folders.destination + "sub\\b.txt"), "new b");
        EXPECT_EQ(PathExists(folders.destination + "own.txt"), c.ownLeft);
        EXPECT_TRUE(status.Contains("Restoration dossier: " + folders.destination));
    }
}

TEST_F(Restore, EmptyingAFolderHonoursTheRecyclePreference) {
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    set.Index({"S-10=" + folders.destination}, {});
    // Undoes what SetUp chose; TearDown leaves the preference on anyway.
    bv::SetUseRecycleBin(true);
    // The emptied folder goes to the trash under its own name.
    const std::string trashed = TrashFilesFolder() + "target\\own.txt";
    // An own.txt left in the trash by an earlier run would make the check below pass without
    // anything having been thrown away.
    RemoveTree(TrashFilesFolder() + "target");
    auto boxes = Run(set, true, false, false, false);
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_FALSE(PathExists(folders.destination + "own.txt"));
    EXPECT_EQ(ReadFileBytes(folders.destination + "a.txt"), "new a");
    EXPECT_EQ(ReadFileBytes(trashed), "own");
    RemoveTree(TrashFilesFolder() + "target");
    // The trash keeps a description of each item in the info folder beside files, so "..\info"
    // from the files folder leads there. Removing the item alone would leave its description
    // behind.
    DeleteFileW(bv::Widen(TrashFilesFolder() + "..\\info\\target.trashinfo").c_str());
}

// A network drive has no recycle bin: the shell would empty a folder there for good without a
// word. The plan names such a folder (the window's question says it is for good), and the run
// empties it for good and says so, in its result and in the set's log.
TEST_F(Restore, EmptyingAFolderOnADriveWithoutRecycleBinIsForGoodAndSaidSo) {
    if (FixtureFolder().empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    // The test rests on Windows reporting P: as a network drive. If it were reported as a fixed
    // drive, the expectations about emptying for good would no longer fit.
    ASSERT_EQ(GetDriveTypeW(L"P:\\"), UINT(DRIVE_REMOTE)) << "the fixture maps P: as a network drive";
    Folders folders;
    // The folder lies on a lasting drive and not in a scratch folder, so the tick count gives each
    // run a name of its own, both on P: and in the trash.
    const std::string name = "vider" + std::to_string(GetTickCount64());
    const std::string destination = "P:\\" + name + "\\";
    ASSERT_TRUE(CreateDirectoryW(bv::Widen(destination).c_str(), nullptr));
    WriteFileBytes(destination + "own.txt", "own");
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    // One destination on P: and one on an ordinary drive in the same set, so the test shows that
    // the distinction is made folder by folder and not for the set as a whole.
    set.Index({"S-10=" + destination, "S-11=" + folders.destination}, {});
    set.AddFolder(1, folders.source.path());
    // A log is already there when the run starts, beginning with the UTF-8 byte order mark. The
    // escape \xBF ends where it should because "S" is no hexadecimal digit; a text beginning with
    // A to F would be swallowed into it.
    WriteFileBytes(set.Folder() + "S-1.log", "\xEF\xBB\xBFSauvegarde\r\n");
    RemoveTree(TrashFilesFolder() + name);

    bv::SetUseRecycleBin(true);
    bv::RestorePlan plan = bv::PlanRestore({set.IndexPath(), {true, false, false, false}, {}});
    // A folder emptied for good is listed twice: among all the folders to be emptied, in index
    // order, and again in the shorter list of those that have no recycle bin.
    EXPECT_EQ(plan.emptied, (std::vector<std::string>{destination, folders.destination}));
    EXPECT_EQ(plan.emptiedForGood, std::vector<std::string>{destination});
    EXPECT_EQ(bv::RestoreConfirmationText("S 1", plan.emptied, plan.emptiedForGood),
              "Êtes-vous sûrs de vouloir restaurer cette sauvegarde: S 1?\r\n\r\nSeront vidés avant la restauration:\r\n" +
                  destination + "\r\n" + folders.destination +
                  "\r\n\r\nCes dossiers sont sur un lecteur sans corbeille: leur contenu sera effacé "
                  "définitivement:\r\n" + destination);
    auto boxes = Run(set, true, false, false, false);
    EXPECT_TRUE(EndsWithFinalMessage(boxes)) << Texts(boxes);
    EXPECT_FALSE(PathExists(destination + "own.txt"));
    EXPECT_FALSE(PathExists(TrashFilesFolder() + name));
    EXPECT_EQ(ReadFileBytes(destination + "a.txt"), "new a");
    // Emptying for good is a note and not a problem, and there is one note for two emptied
    // folders: the other one went to the recycle bin.
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].kind, bv::Problem::Kind::EmptiedForGood);
    EXPECT_EQ(result.notes[0].item, destination);
    const std::string log = ReadFileBytes(set.Folder() + "S-1.log");
    EXPECT_NE(log.find(destination + ": vidé définitivement, son lecteur n'a pas de corbeille\r\n"), std::string::npos)
        << log;

    // With the preference off, emptying for good is what was asked for: nothing more to say.
    bv::SetUseRecycleBin(false);
    EXPECT_TRUE(bv::PlanRestore({set.IndexPath(), {true, false, false, false}, {}}).emptiedForGood.empty());
    // The second run empties what the first one restored, and its result replaces the earlier one,
    // so the empty notes belong to this run alone.
    Run(set, true, false, false, false);
    EXPECT_TRUE(result.notes.empty());
    // No scratch folder owns this one, so the test removes it itself.
    RemoveTree(destination);
}

TEST_F(Restore, NothingExtractedIsReportedButTheRestoreGoesOn) {
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    // Every file of the archive already there, overwrite off: nothing comes out.
    CreateDirectoryW(bv::Widen(folders.destination + "sub").c_str(), nullptr);
    WriteFileBytes(folders.destination + "sub\\b.txt", "old b");
    const std::string missingDestination = folders.place.path() + "made\\deeper\\";
    // Three entries that each restore nothing, for different reasons: S-10 finds its files all
    // present, S-11 has no archive since only number 0 was added, and S-12 has an empty
    // destination.
    set.Index({"S-10=" + folders.destination, "S-11=" + missingDestination, "S-12="}, {});
    auto boxes = Run(set, false, false, false, false);
    // The existing files get a box of their own, the two failures share one closing warning, and
    // the final message comes last.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(boxes[0].text, AllFilesExist(set.Archive(0)));
    // A missing archive leaves its destination alone (not even made) and is named in the
    // closing warning, with the empty destination that was refused.
    EXPECT_EQ(boxes[1].caption, "Attention");
    EXPECT_NE(boxes[1].text.find("Archive \"" + set.Archive(1) + "\" non restaurée"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("archive introuvable"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("Dossier \"\": dossier vide ou relatif, non restauré"), std::string::npos) << boxes[1].text;
    // Looks at the upper of the two missing levels, which shows that neither "made" nor
    // "made\deeper" was created.
    EXPECT_FALSE(IsFolder(folders.place.path() + "made"));
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_EQ(result.outcome, bv::RunOutcome::DoneWithWarnings);
    EXPECT_EQ(ReadFileBytes(folders.destination + "sub\\b.txt"), "old b");
}

// An archive whose every file stands in its destination already (overwrite off) failed in
// nothing: it is said, and it is no warning.
TEST_F(Restore, AnArchiveWhoseFilesAllExistIsSaidButIsNoWarning) {
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    CreateDirectoryW(bv::Widen(folders.destination + "sub").c_str(), nullptr);
    WriteFileBytes(folders.destination + "sub\\b.txt", "old b");
    set.Index({"S-10=" + folders.destination}, {});
    auto boxes = Run(set, false, false, false, false);
    ASSERT_EQ(boxes.size(), 2u) << Texts(boxes);
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(boxes[0].text, AllFilesExist(set.Archive(0)));
    EXPECT_TRUE(EndsWithFinalMessage(boxes)) << Texts(boxes);
    EXPECT_EQ(result.outcome, bv::RunOutcome::Done);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(ReadFileBytes(folders.destination + "a.txt"), "old a");
    EXPECT_EQ(ReadFileBytes(folders.destination + "sub\\b.txt"), "old b");

    // One file missing: it comes back, and nothing else is said.
    DeleteFileW(bv::Widen(folders.destination + "a.txt").c_str());
    boxes = Run(set, false, false, false, false);
    ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_EQ(ReadFileBytes(folders.destination + "a.txt"), "new a");
    EXPECT_EQ(result.outcome, bv::RunOutcome::Done);
}

TEST_F(Restore, AnArchiveWithEntriesOutsideTheDestinationOrDamagedIsNotUnpackedAtAll) {
    ScratchFolder place{"bv restore unsafe"};
    const std::string destination = place.path() + "inside\\";
    // The entries are stored uncompressed, so their bytes can be found in the archive as plain
    // text.
    std::string damaged = bv::zip::test::BuildStoredArchive({{"good.txt", "good"}, {"bad.txt", "checked bytes"}});
    // Changes one byte of the data and no length or header. The archive still looks well formed,
    // and only the comparison with the recorded checksum can tell.
    damaged[damaged.find("checked bytes")] = 'C';
    BackupSet set;
    // Climbs out once with "/" and once with "\", since Windows takes both as separators. The
    // sound good.txt comes along to show that an archive with one bad entry is refused whole, not
    // just without that entry.
    set.AddRawArchive(0, bv::zip::test::BuildStoredArchive(
                             {{"../evil.txt", "evil"}, {"..\\evil2.txt", "evil"}, {"good.txt", "good"}}));
    set.AddRawArchive(1, damaged);
    set.Index({"S-10=" + destination, "S-11=" + place.path() + "second\\"}, {});
    // Overwriting is on, so that nothing but the state of the archives can keep files from being
    // written.
    auto boxes = Run(set, false, true, false, false);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Attention");
    EXPECT_NE(boxes[0].text.find("le fichier \"../evil.txt\" sortirait du dossier de destination"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("le fichier \"bad.txt\" est endommagé"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    // Two problems but one warning box: both archives are named in the same text.
    EXPECT_EQ(Count(bv::Problem::Kind::ArchiveUnsound), 2u);
    // Neither destination is made nor written.
    EXPECT_FALSE(PathExists(destination));
    EXPECT_FALSE(PathExists(place.path() + "evil.txt"));
    EXPECT_FALSE(PathExists(place.path() + "evil2.txt"));
    EXPECT_FALSE(PathExists(place.path() + "second"));
}

TEST_F(Restore, TheRootOfADriveIsNeverEmptiedButRestoredInto) {
    const std::string fixture = FixtureFolder();
    if (fixture.empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    ASSERT_TRUE(IsFolder("R:\\"));
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    set.Index({"S-10=R:\\"}, {});
    // The file whose survival shows that the root was not emptied; it is in no archive, so a
    // restore could not bring it back.
    WriteFileBytes("R:\\keep.txt", "keep");
    DeleteFileW(L"R:\\a.txt");
    // Both ways of emptying must spare the root: deleting for good and moving to the recycle bin.
    for (bool recycle : {false, true}) {
        bv::SetUseRecycleBin(recycle);
        // Removed in each round, so that finding "new a" proves this round's restore and not the
        // one before.
        DeleteFileW(L"R:\\a.txt");
        auto boxes = Run(set, true, true, false, false);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "Attention");
        EXPECT_EQ(boxes[0].text, "La restauration n'a pas tout remis en place:\r\nDossier \"R:\\\": racine d'un lecteur ou "
                                 "d'un volume, restauré sans être vidé");
        EXPECT_TRUE(EndsWithFinalMessage(boxes));
        // Read through the folder behind R:, not through the drive letter, so the file is seen to
        // exist where the fixture keeps it.
        EXPECT_EQ(ReadFileBytes(fixture + "drive\\keep.txt"), "keep");
        EXPECT_EQ(ReadFileBytes("R:\\a.txt"), "new a");
    }
    // Without emptying, the archive goes into the root like anywhere else.
    auto boxes = Run(set, false, true, false, false);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadFileBytes("R:\\a.txt"), "new a");
    EXPECT_EQ(ReadFileBytes("R:\\keep.txt"), "keep");
}

TEST_F(Restore, AFileThatCannotBeReplacedIsHandedToTheSkippedHandler) {
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    set.Index({"S-10=" + folders.destination}, {});
    std::vector<std::string> names;
    // Set before Run, which hands the handler over when it starts.
    skipped = [&](const std::string& name) { names.push_back(name); };
    // A share mode of 0 keeps others from opening, replacing or deleting the file while the handle
    // is open, so "old a" cannot be overwritten.
    HANDLE locked = CreateFileW(bv::Widen(folders.destination + "a.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    auto boxes = Run(set, false, true, false, false);
    // Closed after the run and before the checks, because reading a.txt below would fail too while
    // the handle is held.
    CloseHandle(locked);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find("a.txt"), std::string::npos) << names[0];
    EXPECT_EQ(ReadFileBytes(folders.destination + "a.txt"), "old a");
    EXPECT_EQ(ReadFileBytes(folders.destination + "sub\\b.txt"), "new b");
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
}

TEST_F(Restore, KeyOptionsDecideBetweenDeleteTestAndImport) {
    struct Case {
        bool clean, overwrite;
        const wchar_t* value;  // the value "v" afterwards
        bool extraLeft;        // the value added after the backup
    };
    // The key exists in each case. With both options off it is left alone, so "changed" stays.
    // Overwriting imports the export on top: v goes back to "saved", but a value the export does
    // not mention survives. Cleaning deletes the key first, so the later value goes too, whether
    // or not overwriting is on.
    const Case cases[] = {
        {false, false, L"changed", true},
        {false, true, L"saved", true},
        {true, false, L"saved", false},
        {true, true, L"saved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clean " << c.clean << " overwrite " << c.overwrite);
        TestKey key(" restore");
        SetString(key.subKey(), L"v", L"saved");
        SetString(key.subKey() + L"\\child", L"w", L"deep");
        BackupSet set;
        set.AddKey(0, key.path());
        // Taken after the export and before the changes, so it describes exactly what the export
        // holds.
        auto saved = Snapshot(key.subKey());
        SetString(key.subKey(), L"v", L"changed");
        SetString(key.subKey(), L"extra", L"x");
        set.Index({}, {"S-10=" + key.path()});
        auto boxes = Run(set, false, false, c.clean, c.overwrite);
        EXPECT_TRUE(EndsWithFinalMessage(boxes));
        auto after = Snapshot(key.subKey());
        // A snapshot is indexed by the path below the key, then "|" and the value's name; a value
        // of the key itself has the path "\".
        auto v = after.find(L"\\|v");
        ASSERT_NE(v, after.end());
        // Reads the raw bytes as wide text up to the first zero, so this relies on the string
        // having been stored with its terminator.
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(v->second.data.data())), c.value);
        EXPECT_EQ(after.count(L"\\|extra"), c.extraLeft ? 1u : 0u);
        // Only cleaning gives the saved state back entirely, the child key included; importing
        // alone would leave the extra value.
        if (c.clean) {
            EXPECT_EQ(after, saved);
        }
        // `status` keeps the lines of earlier cases. The table is therefore ordered so that cases
        // expecting a line to be absent come before those expecting it: deletion is absent,
        // absent, present, present, and import is absent and then present three times. Keep that
        // order when adding cases.
        EXPECT_EQ(status.Contains("Effacement clef: " + key.path()), c.clean);
        EXPECT_EQ(status.Contains("Restoration clef: " + key.path()), c.clean || c.overwrite);
    }
}

TEST_F(Restore, AMissingKeyIsImportedAndAnUnknownRootIsSkipped) {
    TestKey key(" restore");
    SetDword(key.subKey(), L"n", 7);
    BackupSet set;
    set.AddKey(0, key.path());
    auto saved = Snapshot(key.subKey());
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key.subKey().c_str()), ERROR_SUCCESS);
    // The result is not checked because the key itself may already have gone with its tree; the
    // assertion that follows settles whether it is gone.
    RegDeleteKeyW(HKEY_CURRENT_USER, key.subKey().c_str());
    ASSERT_FALSE(KeyExists(key.subKey()));
    // The entry with the short root name and the one with an empty path stand around the good one,
    // to show that neither stops the import of S-10.
    set.Index({}, {"S-11=HKCU\\Software\\x", "S-10=" + key.path(), "S-12="});
    auto boxes = Run(set, false, false, false, false);
    // The skipped entries bring no warning box, unlike an empty destination among the folders.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_EQ(Snapshot(key.subKey()), saved);
    EXPECT_FALSE(status.Contains("Restoration clef: HKCU"));
}

TEST_F(Restore, FoldersComeBeforeKeysWhateverTheOrderOfTheIndex) {
    TestKey key(" restore");
    SetDword(key.subKey(), L"n", 1);
    Folders folders;
    BackupSet set;
    set.AddKey(0, key.path());
    set.AddFolder(0, folders.source.path());
    // Written by hand so that [Keys] stands before [Dirs]. Both sections use the name S-10: the
    // section decides whether S-10.reg or S-10.zip is meant.
    WriteFileBytes(set.Folder() + "S-1.ini", "[Keys]\r\nS-10=" + key.path() + "\r\n\r\n[Dirs]\r\nS-10=" +
                                                 folders.destination + "\r\n\r\n[General]\r\nName=S\r\nDate=d\r\n");
    auto boxes = Run(set, false, true, false, true);
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    // lines() returns a copy, so it is taken once. The two iterators compared below must come from
    // the same vector, or comparing them would be undefined.
    auto lines = status.lines();
    // rfind with position 0 can only match at the very start, so this finds the first line
    // beginning with the text.
    auto folder = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Restoration dossier: ", 0) == 0; });
    auto keyLine = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Restoration clef: ", 0) == 0; });
    ASSERT_NE(folder, lines.end());
    // Needed before the comparison: a key line that was never found would be end(), which lies
    // after the folder line and would pass as the right order.
    ASSERT_NE(keyLine, lines.end());
    EXPECT_LT(folder, keyLine);
    EXPECT_EQ(lines.front(), "Chargement information de sauvegarde");
}

TEST_F(Restore, CancelDuringTheKeysStopsBeforeTheNextOneWithoutFinalMessage) {
    TestKey first(" restore"), second(" restore");
    SetDword(first.subKey(), L"n", 1);
    SetDword(second.subKey(), L"n", 2);
    BackupSet set;
    set.AddKey(0, first.path());
    set.AddKey(1, second.path());
    // Both keys are deleted once exported, so that a key's existence afterwards tells whether its
    // import took place. A missing key is imported even with both options off.
    for (auto* key : {&first, &second}) {
        RegDeleteTreeW(HKEY_CURRENT_USER, key->subKey().c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, key->subKey().c_str());
    }
    set.Index({}, {"S-10=" + first.path(), "S-11=" + second.path()});
    // The user cancels while the first key is imported.
    status.onLine = [this](const std::string& text) { if (text.rfind("Restoration clef: ", 0) == 0) cancel = true; };
    auto boxes = Run(set, false, false, false, false);
    // A cancelled run shows nothing at all, not even the final message.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(KeyExists(first.subKey()));
    EXPECT_FALSE(KeyExists(second.subKey()));
}

// What a folder holds: relative path -> bytes, every file below it.
std::map<std::string, std::string> FilesBelow(const std::string& folder, const std::string& relative = {}) {
    // Folders are entered too, with a trailing "\" and empty bytes, so a lost empty folder shows
    // in a comparison. A folder with a.txt and sub\b.txt gives "a.txt", "sub\" and "sub\b.txt". A
    // folder that cannot be listed gives an empty map, the same as an empty one.
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(bv::Widen(folder + relative + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        std::string name = bv::Narrow(found.cFileName);
        // In a do-while loop, continue jumps to the condition, so the search still moves on to the
        // next name. Without this test, "." would send the function into the same folder without
        // end.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files[relative + name + "\\"] = "";
            files.merge(FilesBelow(folder, relative + name + "\\"));
        } else {
            files[relative + name] = ReadFileBytes(folder + relative + name);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
}

TEST_F(Restore, MissingOrEmptyIndex) {
    BackupSet set;
    auto boxes = Run(set.Folder() + "absent.ini", false, false, false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Erreur");
    EXPECT_EQ(boxes[0].text, "Ce fichier \"" + set.Folder() + "absent.ini\" est introuvable");
    EXPECT_EQ(result.outcome, bv::RunOutcome::Failed);

    // An index that names no folder and no key, or a file outside its folder, is not a set:
    // it is named, and nothing is touched.
    Folders folders;
    // The archive lies one level above the index written below. The entry "..\S-10" thus names a
    // file that really exists, and the refusal cannot come from a missing archive.
    set.AddFolder(0, folders.source.path());
    const std::string outside = set.Folder() + "outside\\";
    CreateDirectoryW(bv::Widen(outside).c_str(), nullptr);
    const struct {
        const char* name;
        std::string index;
        std::string why;
    } cases[] = {
        {"no entries", "[General]\r\nName=S\r\nDate=d\r\n", "fichier index sans dossier ni clef"},
        {"0 bytes", "", "fichier index sans dossier ni clef"},
        {"entry climbing out", "[Dirs]\r\n..\\S-10=" + folders.destination + "\r\n",
         "l'entrée \"..\\S-10\" nomme un fichier hors du dossier de la sauvegarde"},
    };
    // Taken once for all the cases, since none of them may change the destination.
    const auto before = FilesBelow(folders.destination);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(outside + "S-1.ini", c.index);
        // Emptying and overwriting are both on, so a run that went ahead despite the bad index
        // would leave visible traces in the destination.
        auto seen = Run(outside + "S-1.ini", true, true, false, false);
        EXPECT_EQ(result.outcome, bv::RunOutcome::Failed);
        ASSERT_EQ(seen.size(), 1u) << Texts(seen);
        EXPECT_EQ(seen[0].caption, "Erreur");
        EXPECT_EQ(seen[0].text, outside + "S-1.ini: " + c.why);
        EXPECT_EQ(FilesBelow(folders.destination), before);
    }
    // One that another program holds open without sharing cannot be read.
    WriteFileBytes(outside + "S-1.ini", "[Dirs]\r\nS-10=" + folders.destination + "\r\n");
    // The index itself is a good one here; the share mode of 0 is what keeps the engine from
    // reading it. The message must differ from that of an index without entries, or a locked file
    // would pass for an empty one.
    HANDLE held = CreateFileW(bv::Widen(outside + "S-1.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto seen = Run(outside + "S-1.ini", true, true, false, false);
    CloseHandle(held);
    EXPECT_EQ(result.outcome, bv::RunOutcome::Failed);
    ASSERT_EQ(seen.size(), 1u) << Texts(seen);
    EXPECT_EQ(seen[0].text, outside + "S-1.ini: fichier index illisible");
    EXPECT_EQ(FilesBelow(folders.destination), before);
}

// One way a restore could destroy what it cannot put back, and what must be true afterwards.
struct SafetyCase {
    const char* name;
    // Only the cleaning options vary from case to case; the loop that runs the cases keeps
    // overwriting on for files and keys alike.
    bool cleanFolders, cleanKeys;
    // Prepares the set and the places it restores into; returns a check to run afterwards.
    // `index` may be set to restore another set than `set`.
    std::function<std::function<void(const bv::RunResult&)>(BackupSet& set, const std::string& source, std::string& index)>
        arrange;
};

// Where the data of an archive's first entry lies, by its local header (30 bytes, then the
// name and the extra field), and the middle of it.
size_t MiddleOfFirstEntryData(const std::string& archive) {
    // Two bytes, low one first: 0x34 0x12 gives 0x1234. The casts to unsigned char matter, since a
    // plain char above 0x7F may be negative and would fill the upper bits.
    auto le16 = [&](size_t at) { return size_t((unsigned char)archive[at]) | size_t((unsigned char)archive[at + 1]) << 8; };
    // The compressed size takes four bytes at offset 18, read as two halves. An entry whose local
    // header leaves the size at 0 would give the start of its data instead of the middle.
    size_t compressed = le16(18) | le16(20) << 16;
    // The lengths of the name and the extra field stand at offsets 26 and 28. With a 5 byte name,
    // no extra field and 10 bytes of data, the result is 30 + 5 + 0 + 5 = 40.
    return 30 + le16(26) + le16(28) + compressed / 2;
}

// The drive Q: of the fixture: its root folder, with one file the user keeps there.
std::string QDriveRoot() { return FixtureFolder() + "qdrive\\"; }

// For destinations that all mean the root of Q: without being written "Q:\", such as "Q:\sub\..\".
// Comparing the text alone would miss them, and emptying one would empty the whole drive. The
// archive is still unpacked there, and the refusal to empty is reported.
std::function<void(const bv::RunResult&)> RootSpelling(BackupSet& set, const std::string& source, const std::string& spelling) {
    set.AddFolder(0, source);
    // The drive keeps its files from one case to the next, so a.txt is removed for "new a" to
    // prove the restore of this case.
    RemoveTree("Q:\\a.txt");
    RemoveTree("Q:\\sub");
    // The folder has to exist for the spellings that pass through "sub\..".
    CreateDirectoryW(L"Q:\\sub", nullptr);
    WriteFileBytes("Q:\\keep.txt", "keep");
    set.Index({"S-10=" + spelling}, {});
    return [](const bv::RunResult& result) {
        EXPECT_EQ(ReadFileBytes(QDriveRoot() + "keep.txt"), "keep");
        EXPECT_TRUE(IsFolder(QDriveRoot() + "sub"));
        EXPECT_EQ(ReadFileBytes(QDriveRoot() + "a.txt"), "new a");  // restored, without emptying
        EXPECT_TRUE(result.Has(bv::Problem::Kind::DestinationRefused));
    };
}

// The archive of one folder spoilt by `spoil`: the destination, full of the user's files,
// must come out of a cleaning restore exactly as it was.
std::function<void(const bv::RunResult&)> SpoiltArchive(BackupSet& set, const std::string& source,
                                                        const std::function<std::string(std::string)>& spoil,
                                                        std::shared_ptr<ScratchFolder> place) {
    // A sound archive is made first and then written back spoilt under the same name, so the
    // damage done by `spoil` is the only thing wrong with the set.
    set.AddFolder(0, source);
    std::string bytes = ReadFileBytes(set.Archive(0));
    WriteFileBytes(set.Archive(0), spoil(bytes));
    const std::string destination = place->path() + "target\\";
    CreateDirectoryW(bv::Widen(destination).c_str(), nullptr);
    WriteFileBytes(destination + "a.txt", "old a");
    WriteFileBytes(destination + "own.txt", "own");
    set.Index({"S-10=" + destination}, {});
    // Taken once the user's files are in place; the check demands this same state, which also
    // rules out leftovers of a partial unpacking.
    auto before = FilesBelow(destination);
    // The copy of `place` keeps the scratch folder in existence until the check has run. Strings
    // are captured by value for the same reason: the locals here are gone by then.
    return [destination, before, place, archive = set.Archive(0)](const bv::RunResult& result) {
        EXPECT_EQ(FilesBelow(destination), before);
        // Must be an assertion that stops, since the lines after it read the first element.
        ASSERT_EQ(result.problems.size(), 1u);
        EXPECT_EQ(result.problems[0].kind, bv::Problem::Kind::ArchiveUnsound);
        EXPECT_EQ(result.problems[0].item, archive);
    };
}

// D:\Work\ saved into D:\Work\Backups\, restored with the index named from the current folder
// `from` (below the saved folder) as `spelling`: whatever the spelling, the folder holding the
// set is restored into, never emptied.
std::function<void(const bv::RunResult&)> IndexNamedFromCurrentFolder(const std::string& from, const std::string& spelling,
                                                                     std::string& index) {
    auto work = std::make_shared<ScratchFolder>("bv restore work");
    const std::string backups = work->path() + "Backups\\";
    WriteFileBytes(work->path() + "a.txt", "new a");
    // The archive is made outside the work folder and moved in afterwards, so that it does not
    // contain itself. At this point the work folder holds nothing but a.txt, and Backups does not
    // exist yet.
    ScratchFolder elsewhere("bv restore work zip");
    auto made = bv::zip::AddFolder(work->path(), elsewhere.path() + "work.zip", 6, "");
    // The ASSERT macros return without a value, so they cannot be used in a function that returns
    // one; the EXPECT forms are used here instead.
    EXPECT_TRUE(made.ok) << made.error;
    CreateDirectoryW(bv::Widen(backups).c_str(), nullptr);
    auto set = std::make_shared<BackupSet>(backups);
    EXPECT_TRUE(MoveFileW(bv::Widen(elsewhere.path() + "work.zip").c_str(), bv::Widen(set->Archive(0)).c_str()));
    set->Index({"S-10=" + work->path()}, {});
    WriteFileBytes(work->path() + "a.txt", "changed a");
    // Written after the archive was made, so the archive cannot bring it back: if the folder were
    // emptied, this file would be lost for good.
    WriteFileBytes(work->path() + "mine.txt", "mine");
    // Comes after the index is written and the archive moved in, so that the comparison covers the
    // complete set.
    auto setFiles = FilesBelow(backups);
    // Changes the current folder of the whole process, from which the relative index path is then
    // resolved. The returned check must run to leave it again.
    SetCurrentDirectoryW(bv::Widen(work->path() + from).c_str());
    index = spelling;
    // The shared pointers captured here keep the work folder and the set alive through the restore
    // and the check.
    return [work, set, setFiles, backups](const bv::RunResult& result) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // Done before the checks, one of which may return early. Windows also does not let a
        // folder be removed while it is a process's current folder.
        SetCurrentDirectoryW(temp);
        EXPECT_EQ(FilesBelow(backups), setFiles);
        EXPECT_EQ(ReadFileBytes(work->path() + "mine.txt"), "mine");
        EXPECT_EQ(ReadFileBytes(work->path() + "a.txt"), "new a");
        ASSERT_EQ(result.problems.size(), 1u);
        EXPECT_EQ(result.problems[0].kind, bv::Problem::Kind::DestinationRefused);
        EXPECT_EQ(result.problems[0].item, work->path());
    };
}

TEST_F(Restore, NothingIsDestroyedThatCannotBePutBack) {
    if (FixtureFolder().empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    ASSERT_TRUE(IsFolder("Q:\\")) << "drive Q: of the fixture";
    const SafetyCase cases[] = {
        {"Q:\\.\\", true, false, [](BackupSet& set, const std::string& source, std::string&) { return RootSpelling(set, source, "Q:\\.\\"); }},
        {"Q:\\sub\\..\\", true, false,
         [](BackupSet& set, const std::string& source, std::string&) { return RootSpelling(set, source, "Q:\\sub\\..\\"); }},
        {"Q:/sub/../", true, false, [](BackupSet& set, const std::string& source, std::string&) { return RootSpelling(set, source, "Q:/sub/../"); }},
        {"\\\\?\\Q:\\sub\\..\\", true, false,
         [](BackupSet& set, const std::string& source, std::string&) { return RootSpelling(set, source, "\\\\?\\Q:\\sub\\..\\"); }},
        {"relative ..\\ from Q:\\sub", true, false,
         [](BackupSet& set, const std::string& source, std::string&) -> std::function<void(const bv::RunResult&)> {
             // Differs from the root spellings above: a relative destination is not restored into
             // at all, since its meaning would depend on the current folder. From Q:\sub, "..\"
             // would be the root of Q:.
             set.AddFolder(0, source);
             CreateDirectoryW(L"Q:\\sub", nullptr);
             WriteFileBytes("Q:\\keep.txt", "keep");
             // The cases before this one restored a.txt onto the drive; left there, it would break
             // the check that nothing was written.
             RemoveTree("Q:\\a.txt");
             SetCurrentDirectoryW(L"Q:\\sub");
             set.Index({"S-10=..\\"}, {});
             return [](const bv::RunResult& result) {
                 wchar_t temp[MAX_PATH];
                 GetTempPathW(MAX_PATH, temp);
                 // Leaves Q:\sub before the first check, so that the later cases do not start from
                 // there.
                 SetCurrentDirectoryW(temp);
                 EXPECT_EQ(ReadFileBytes(QDriveRoot() + "keep.txt"), "keep");
                 EXPECT_TRUE(IsFolder(QDriveRoot() + "sub"));
                 EXPECT_FALSE(PathExists(QDriveRoot() + "a.txt"));  // refused: not written either
                 ASSERT_EQ(result.problems.size(), 1u);
                 EXPECT_EQ(result.problems[0].kind, bv::Problem::Kind::DestinationRefused);
                 EXPECT_EQ(result.problems[0].item, "..\\");
             };
         }},
        {"backups kept inside the saved folder", true, true,
         [](BackupSet&, const std::string&, std::string& index) -> std::function<void(const bv::RunResult&)> {
             // D:\Docs\ saved, its backups in D:\Docs\Sauvegardes\ beside another set.
             auto docs = std::make_shared<ScratchFolder>("bv restore docs");
             const std::string backups = docs->path() + "Sauvegardes\\";
             WriteFileBytes(docs->path() + "a.txt", "new a");
             // Goes into the archive as well, since it exists before the archive is made. The
             // proof that the folder was not emptied therefore rests mainly on the backup files
             // compared in the check.
             WriteFileBytes(docs->path() + "mine.txt", "mine");
             // As with the work folder above, the archive is made elsewhere while Sauvegardes does
             // not exist yet, so no backup file gets into it.
             ScratchFolder elsewhere("bv restore docs zip");
             auto made = bv::zip::AddFolder(docs->path(), elsewhere.path() + "docs.zip", 6, "");
             EXPECT_TRUE(made.ok) << made.error;
             CreateDirectoryW(bv::Widen(backups).c_str(), nullptr);
             auto set = std::make_shared<BackupSet>(backups);
             EXPECT_TRUE(MoveFileW(bv::Widen(elsewhere.path() + "docs.zip").c_str(), bv::Widen(set->Archive(0)).c_str()));
             auto key = std::make_shared<TestKey>(" nested");
             SetString(key->subKey(), L"v", L"saved");
             set->AddKey(0, key->path());
             // Files of another set in the same folder. The restore has no part in them, and
             // losing them would destroy a backup that this set cannot give back.
             WriteFileBytes(backups + "Other-1.ini", "[General]\r\nName=Other\r\nDate=d\r\n");
             WriteFileBytes(backups + "Other-10.zip", "other set");
             set->Index({"S-10=" + docs->path()}, {"S-10=" + key->path()});
             WriteFileBytes(docs->path() + "a.txt", "changed a");
             SetString(key->subKey(), L"v", L"changed");
             // The last step before the run, so both sets are compared with all their files.
             auto setFiles = FilesBelow(backups);
             index = set->IndexPath();
             return [docs, set, key, setFiles, backups](const bv::RunResult& result) {
                 EXPECT_EQ(FilesBelow(backups), setFiles);
                 EXPECT_EQ(ReadFileBytes(docs->path() + "mine.txt"), "mine");
                 EXPECT_EQ(ReadFileBytes(docs->path() + "a.txt"), "new a");
                 EXPECT_TRUE(result.Has(bv::Problem::Kind::DestinationRefused));
                 // The export lies below the folder to be emptied. Had that folder been emptied,
                 // the key step would have found no export to import after the key was cleaned.
                 EXPECT_FALSE(result.Has(bv::Problem::Kind::ExportUnsound));
                 auto after = Snapshot(key->subKey());
                 // Operator [] below would add an empty entry for a missing name and hand a null
                 // pointer to the string; this assertion stops before that.
                 ASSERT_TRUE(after.count(L"\\|v"));
                 EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(after[L"\\|v"].data.data())), L"saved");
             };
         }},
        {"index by its bare name from the set's folder", true, false,
         [](BackupSet&, const std::string&, std::string& index) {
             // The bare name has no folder part at all, so the set's folder can come only from the
             // current folder.
             return IndexNamedFromCurrentFolder("Backups", "S-1.ini", index);
         }},
        {"index as .\\ from the set's folder", true, false,
         [](BackupSet&, const std::string&, std::string& index) {
             return IndexNamedFromCurrentFolder("Backups", ".\\S-1.ini", index);
         }},
        {"index as ..\\Backups\\ from the set's folder", true, false,
         [](BackupSet&, const std::string&, std::string& index) {
             // Leaves the folder and comes back into it: as text the path does not begin with the
             // saved folder, yet it means a file inside it.
             return IndexNamedFromCurrentFolder("Backups", "..\\Backups\\S-1.ini", index);
         }},
        {"truncated archive", true, false,
         [](BackupSet& set, const std::string& source, std::string&) {
             // A ZIP archive has its directory at the end, so the first half alone has lost the
             // list of its entries.
             return SpoiltArchive(set, source, [](std::string b) { return b.substr(0, b.size() / 2); },
                                  std::make_shared<ScratchFolder>("bv restore spoilt"));
         }},
        {"byte flipped in archive data", true, false,
         [](BackupSet& set, const std::string& source, std::string&) {
             return SpoiltArchive(set, source,
                                  [](std::string b) {
                                      size_t middle = MiddleOfFirstEntryData(b);
                                      // XOR with a value other than zero always changes the byte,
                                      // whatever it was: 0x00 becomes 0x5A and 0x5A becomes 0x00.
                                      // The archive's length and directory stay as they were.
                                      b[middle] = char(b[middle] ^ 0x5A);
                                      return b;
                                  },
                                  std::make_shared<ScratchFolder>("bv restore spoilt"));
         }},
        {"file held open while emptying", true, false,
         [](BackupSet& set, const std::string& source, std::string&) -> std::function<void(const bv::RunResult&)> {
             set.AddFolder(0, source);
             auto place = std::make_shared<ScratchFolder>("bv restore held");
             const std::string destination = place->path() + "target\\";
             CreateDirectoryW(bv::Widen(destination).c_str(), nullptr);
             WriteFileBytes(destination + "held.txt", "held");
             WriteFileBytes(destination + "own.txt", "own");
             set.Index({"S-10=" + destination}, {});
             // Held without sharing, so held.txt cannot be deleted while the folder is emptied.
             // The handle stays open through the restore and is closed by the check.
             auto held = std::make_shared<HANDLE>(CreateFileW(bv::Widen(destination + "held.txt").c_str(), GENERIC_READ, 0,
                                                               nullptr, OPEN_EXISTING, 0, nullptr));
             EXPECT_NE(*held, INVALID_HANDLE_VALUE);
             return [place, destination, held](const bv::RunResult& result) {
                 // Must come first, since held.txt cannot be read while this handle is open.
                 CloseHandle(*held);
                 EXPECT_EQ(ReadFileBytes(destination + "held.txt"), "held");
                 // One file that resists does not stop the rest: the other is removed, the archive
                 // is unpacked, and the file left behind is named in a single problem.
                 EXPECT_FALSE(PathExists(destination + "own.txt"));
                 EXPECT_EQ(ReadFileBytes(destination + "a.txt"), "new a");
                 EXPECT_EQ(ReadFileBytes(destination + "sub\\b.txt"), "new b");
                 ASSERT_EQ(result.problems.size(), 1u);
                 EXPECT_EQ(result.problems[0].kind, bv::Problem::Kind::NotRemoved);
                 EXPECT_EQ(result.problems[0].item, destination + "held.txt");
             };
         }},
        {"path longer than 260 characters in the destination", true, false,
         [](BackupSet& set, const std::string& source, std::string&) -> std::function<void(const bv::RunResult&)> {
             set.AddFolder(0, source);
             auto place = std::make_shared<ScratchFolder>("bv restore long");
             const std::string destination = place->path() + "target\\";
             std::string deep = destination;
             // The "\\?\" prefix lets Windows calls go past the usual limit of 260 characters;
             // without it the deeper folders below could not be made.
             std::wstring longDeep = L"\\\\?\\" + bv::Widen(destination);
             CreateDirectoryW(longDeep.c_str(), nullptr);
             // Six levels of 60 letters, "aaa..." down to "fff...", each with its "\", add 6 x 61
             // = 366 characters to the destination. Each level is made by itself because
             // CreateDirectoryW makes only the last folder of a path.
             for (int i = 0; i < 6; ++i) {
                 longDeep += std::wstring(60, wchar_t(L'a' + i)) + L"\\";
                 EXPECT_TRUE(CreateDirectoryW(longDeep.c_str(), nullptr));
             }
             std::wstring longFile = longDeep + L"deep.txt";
             HANDLE h = CreateFileW(longFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
             EXPECT_NE(h, INVALID_HANDLE_VALUE);
             CloseHandle(h);
             EXPECT_GT(longFile.size(), 300u);
             set.Index({"S-10=" + destination}, {});
             return [place, destination](const bv::RunResult& result) {
                 EXPECT_TRUE(result.problems.empty());
                 // Testing the first level is enough, as a folder can be removed only once
                 // everything below it is gone, and its path is still short enough for ordinary
                 // calls.
                 EXPECT_FALSE(PathExists(destination + std::string(60, 'a')));
                 EXPECT_EQ(ReadFileBytes(destination + "a.txt"), "new a");
             };
         }},
        {".reg naming another key than its Keys entry", false, true,
         [](BackupSet& set, const std::string&, std::string&) -> std::function<void(const bv::RunResult&)> {
             auto named = std::make_shared<TestKey>(" named");
             auto other = std::make_shared<TestKey>(" other");
             SetString(named->subKey(), L"v", L"live");
             SetString(other->subKey(), L"w", L"saved");
             // Written as S-10.reg, the very file the index line below ties to the other key.
             set.AddKey(0, other->path());  // the export of another key...
             set.Index({}, {"S-10=" + named->path()});  // ...filed under this one
             SetString(other->subKey(), L"w", L"live");
             // Both keys are recorded because each would show a different mistake: cleaning would
             // delete the named key, while importing would put "saved" back into the other one.
             auto namedBefore = Snapshot(named->subKey());
             auto otherBefore = Snapshot(other->subKey());
             return [named, other, namedBefore, otherBefore](const bv::RunResult& result) {
                 EXPECT_EQ(Snapshot(named->subKey()), namedBefore);
                 EXPECT_EQ(Snapshot(other->subKey()), otherBefore);
                 ASSERT_EQ(result.problems.size(), 1u);
                 EXPECT_EQ(result.problems[0].kind, bv::Problem::Kind::ExportUnsound);
                 // The detail gives the key the export really holds, not the one the index names.
                 EXPECT_EQ(result.problems[0].detail, other->path());
             };
         }},
        {"Keys entry naming the parent of the exported key", false, true,
         [](BackupSet& set, const std::string&, std::string&) -> std::function<void(const bv::RunResult&)> {
             // The export holds only <parent>\App; the index was edited to name <parent>.
             auto parent = std::make_shared<TestKey>(" parent");
             SetString(parent->subKey() + L"\\App", L"v", L"saved");
             SetString(parent->subKey() + L"\\Other", L"w", L"kept");
             SetString(parent->subKey(), L"p", L"parent value");
             // Exports only the App branch. If the parent were deleted and this imported, the App
             // key would return, but the Other key and the value p would be lost.
             set.AddKey(0, parent->path() + "\\App");
             set.Index({}, {"S-10=" + parent->path()});
             SetString(parent->subKey() + L"\\App", L"v", L"live");
             // Covers the whole parent with App already changed to "live", so either a deletion or
             // an import would show as a difference.
             auto before = Snapshot(parent->subKey());
             return [parent, before](const bv::RunResult& result) {
                 EXPECT_EQ(Snapshot(parent->subKey()), before);
                 ASSERT_EQ(result.problems.size(), 1u);
                 EXPECT_EQ(result.problems[0].kind, bv::Problem::Kind::ExportUnsound);
                 EXPECT_EQ(result.problems[0].detail, parent->path() + "\\App");
                 EXPECT_EQ(result.outcome, bv::RunOutcome::DoneWithWarnings);
             };
         }},
    };
    for (const SafetyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the source is used here; the cases make their own destinations.
        Folders folders;
        BackupSet set;
        std::string index;
        auto check = c.arrange(set, folders.source.path(), index);
        // A case that restores its own set leaves `index` empty. The others fill it, some with a
        // relative path that must reach the engine exactly as written.
        if (index.empty()) index = set.IndexPath();
        bv::RunEvents events;
        events.status = status.Sink();
        // Calls the engine directly, without the closing messages, since these cases judge the
        // result and what is left rather than the boxes. No cancel or skip handler is given.
        result = bv::RestoreSet({index, {c.cleanFolders, true, c.cleanKeys, true}, {}}, events);
        // Must follow each arrange: besides checking, some of these put the current folder back or
        // close a handle, and the cases after them count on that.
        check(result);
    }
}

}  // namespace
