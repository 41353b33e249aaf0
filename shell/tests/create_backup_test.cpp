// A backup run through the real engine, registry and reg.exe of Wine, seen through its result,
// its events and the files it leaves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "base/ini_document.h"
#include "base/path_text.h"
#include "engine/backup_log.h"
#include "engine/create_backup.h"
#include "engine/run_leftovers.h"
#include "engine/verify_set.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/scratch_folder.h"
#include "engine/tests/test_registry.h"
#include "shell/backup_report.h"
#include "shell/backup_tab.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace {

using bv::Problem;
using bv::RunOutcome;
using bv::test::BoxAnswerer;
using bv::test::ScratchFolder;

// The names come back sorted, because the order in which Windows lists a folder depends on the
// file system and the tests compare whole lists. Subfolders are left out. The folder must end with
// a separator, since "*" is added to it directly.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(bv::Widen(folder + "*").c_str(), &found);
    // A folder that does not exist gives an empty list, the same as an empty folder. A test that
    // needs to know the folder was never made has to use Exists.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(bv::Narrow(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// True for folders as well as files. A path that cannot be queried for another reason also counts
// as absent.
bool Exists(const std::string& path) { return GetFileAttributesW(bv::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFile(const std::string& path, const std::string& bytes) { bv::test::WriteFileBytes(path, bytes); }

// The length is compared first: without it the unsigned subtraction would wrap for a text shorter
// than the tail, and compare would throw.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string FileEndingWith(const std::vector<std::string>& files, const std::string& tail) {
    for (const auto& f : files)
        if (EndsWith(f, tail)) return f;
    // An empty string means that no name matched, so callers check for it before cutting the
    // extension off.
    return {};
}

// The kinds keep the order in which the run reported them, so a comparison with a list checks the
// order and the number of problems as well.
std::vector<Problem::Kind> KindsOf(const bv::RunResult& result) {
    std::vector<Problem::Kind> kinds;
    for (const auto& p : result.problems) kinds.push_back(p.kind);
    return kinds;
}

// Text that deflates to some kilobytes, so a byte in the middle of its data is easy to hit.
std::string VariedText(size_t size) {
    std::string text;
    // The seed is fixed, so every call gives the same text and a failure can be repeated. The
    // unsigned arithmetic wraps by definition. The text ends on a whole word and may be a few
    // bytes longer than size.
    unsigned seed = 12345;
    while (text.size() < size) {
        seed = seed * 1103515245u + 12345u;
        text += "mot" + std::to_string((seed >> 16) % 5000) + (seed % 7 ? " " : "\r\n");
    }
    return text;
}

// Flips one byte inside the compressed data of the archive's first entry.
void FlipInsideFirstEntry(const std::string& archive) {
    std::string bytes = bv::test::ReadFileBytes(archive);
    ASSERT_GT(bytes.size(), 200u);
    // In a zip local header the name length is at offset 26 and the extra length at 28, both low
    // byte first. The casts matter: a plain char can be negative, and its sign bits would spoil
    // the sum for lengths of 128 and above.
    const size_t nameLength = static_cast<unsigned char>(bytes[26]) | static_cast<unsigned char>(bytes[27]) << 8;
    const size_t extraLength = static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
    // The header is 30 bytes, then come the name and the extra field, then the data. For
    // "long.txt" with no extra field that is 30 + 8 + 0 + 40 = offset 78, 40 bytes into the data.
    // Flipping bits with a non-zero mask always changes the byte, and the file keeps its size, so
    // only a check of the contents can notice.
    bytes[30 + nameLength + extraLength + 40] ^= 0x55;
    bv::test::WriteFileBytes(archive, bytes);
}

// Adds a value line that no registry editor writes to a UTF-16LE export.
void AddBadLine(const std::string& exportPath) {
    std::string bytes = bv::test::ReadFileBytes(exportPath);
    // Each character is written as two bytes, low byte first, with a zero high byte. That holds
    // for ASCII only, which is all this line contains.
    for (char c : std::string("\"n\"=dword:1\r\n")) {
        bytes += c;
        bytes += '\0';
    }
    bv::test::WriteFileBytes(exportPath, bytes);
}

// The shared ground of the backup tests: a scratch folder, a request aimed at its "dest"
// subfolder, and events tied to this object. A run reports its steps through the status event and
// asks cancelRequested whether to stop, so a test can put a function in onStatus, wait for a step,
// and then inspect the files or set cancel.
class CreateBackupTest : public ::testing::Test {
protected:
    CreateBackupTest() {
        // The text is recorded before the hook runs, so statuses already holds the current step
        // when onStatus looks at it.
        events.status = [this](const std::string& text) {
            statuses.push_back(text);
            onStatus(text);
        };
        // The flag is read afresh at each question, so a test can set it in the middle of a run.
        events.cancelRequested = [this] { return cancel; };
    }
    bv::BackupRequest Request(std::vector<std::string> folders, std::vector<std::string> keys) {
        bv::BackupRequest request;
        request.name = "Test";
        request.destination = work.path() + "dest";  // no separator: the run adds one
        request.folders = std::move(folders);
        request.keys = std::move(keys);
        request.level = 6;
        request.comment = "Créé avec Brimvault";
        request.programVersion = "1.0.1.21";
        request.settingsSource = "réglages.ini";
        return request;
    }
    // The same folder as request.destination with the separator added, since the tests join file
    // names to it directly.
    std::string Dest() { return work.path() + "dest\\"; }
    // An empty content makes a folder with no file in it. The result of CreateDirectoryW is
    // ignored, so asking again for the same name reuses the folder, which the tests with loops
    // depend on.
    std::string MakeFolder(const std::string& name, const std::string& content = "contenu") {
        std::string folder = work.path() + name + "\\";
        CreateDirectoryW(bv::Widen(folder).c_str(), nullptr);
        if (!content.empty()) MakeFile(folder + "x.txt", content);
        return folder;
    }

    ScratchFolder work{"bv backup run"};
    bv::RunEvents events;
    bool cancel = false;
    std::vector<std::string> statuses;
    // The default does nothing but must be there: calling an empty std::function throws.
    std::function<void(const std::string&)> onStatus = [](const std::string&) {};
};

// One run with each kind of trouble that still allows a set: a missing folder, a locked file and a
// missing key, beside a sound folder and a sound key. The result, the index and the log must all
// tell the same story.
TEST_F(CreateBackupTest, MakesArchivesExportsTheLogAndTheIndexAndSaysWhatWasLeftOut) {
    std::string folder = work.path() + "Données été";
    CreateDirectoryW(bv::Widen(folder).c_str(), nullptr);
    CreateDirectoryW(bv::Widen(folder + "\\sous dossier").c_str(), nullptr);
    MakeFile(folder + "\\a.txt", "alpha alpha alpha");
    MakeFile(folder + "\\sous dossier\\b.bin", std::string(5000, 'b'));
    MakeFile(folder + "\\verrou.txt", "locked");
    SetFileAttributesW(bv::Widen(folder + "\\a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Held without sharing: the archive engine cannot read it.
    bv::UniqueFile lock(CreateFileW(bv::Widen(folder + "\\verrou.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    bv::test::TestKey key(" with blanks");
    bv::test::SetString(key.subKey(), L"Valeur", L"texte");
    std::string missingKey = "HKEY_CURRENT_USER\\Software\\BrimvaultMissingKey";
    std::string absent = work.path() + "absent";

    // Seen() records the message boxes that appear. The engine reports through the result and the
    // events and must open none, because the same run also serves the quiet command line.
    BoxAnswerer answer(IDOK);
    bv::RunResult result = bv::CreateBackup(Request({absent, folder}, {missingKey, key.path()}), events);
    EXPECT_TRUE(answer.Seen().empty());  // the engine shows nothing

    EXPECT_EQ(result.outcome, RunOutcome::DoneWithWarnings);
    // The order follows the run: the folders in their list order, with a left-out file reported at
    // its folder, then the keys.
    EXPECT_EQ(KindsOf(result), (std::vector<Problem::Kind>{Problem::Kind::FolderMissing, Problem::Kind::FileLeftOut,
                                                           Problem::Kind::KeyMissing}));
    // The request gave this folder without a final separator and the result has one: the run
    // completes folder paths before it uses them, and problems carry the completed form.
    EXPECT_EQ(result.problems[0].item, absent + "\\");
    EXPECT_EQ(result.problems[1].item, folder + "\\verrou.txt");
    EXPECT_EQ(result.problems[2].item, missingKey);
    ASSERT_EQ(result.items.size(), 4u);
    EXPECT_FALSE(result.items[0].saved);
    EXPECT_TRUE(result.items[1].saved);
    EXPECT_EQ(result.items[1].files, 2);
    // The size before counts the locked file too: 17 for a.txt, 5000 for b.bin and 6 for
    // verrou.txt. The file count above is 2, as it covers what was archived. The hidden attribute
    // on a.txt does not keep it out.
    EXPECT_EQ(result.items[1].bytesBefore, 17u + 5000u + 6u);
    EXPECT_GT(result.items[1].bytesAfter, 0u);
    EXPECT_TRUE(result.items[3].saved);

    std::vector<std::string> files = FilesIn(Dest());
    ASSERT_EQ(files.size(), 5u) << ::testing::PrintToString(files);
    std::string ini = FileEndingWith(files, ".ini");
    ASSERT_FALSE(ini.empty());
    std::string stem = ini.substr(0, ini.size() - 4);
    EXPECT_EQ(stem.rfind("Test-", 0), 0u);
    // The digit after the stem is the item's place in its own list, from 0. Both the saved folder
    // and the saved key come second, so both get 1: a missing item uses up its number, and folders
    // and keys are numbered separately.
    EXPECT_EQ(files, (std::vector<std::string>{stem + ".ini", stem + ".log", stem + ".lst", stem + "1.reg", stem + "1.zip"}));
    EXPECT_EQ(result.indexPath, Dest() + stem + ".ini");
    EXPECT_EQ(result.logPath, Dest() + stem + ".log");

    bv::IniDocument index = bv::IniDocument::Open(Dest() + ini);
    EXPECT_EQ(index.SectionNames(), (std::vector<std::string>{"Dirs", "Keys", "General"}));
    // Only items that were saved are in the index. The missing folder and key have no archive or
    // export, and an entry for them would point at a file that is not there.
    EXPECT_EQ(index.Keys("Dirs"), std::vector<std::string>{stem + "1"});
    EXPECT_EQ(index.GetOr("Dirs", stem + "1", ""), folder + "\\");
    EXPECT_EQ(index.Keys("Keys"), std::vector<std::string>{stem + "1"});
    EXPECT_EQ(index.GetOr("Keys", stem + "1", ""), key.path());
    EXPECT_EQ(index.GetOr("General", "Name", ""), "Test");

    std::string log = bv::test::ReadFileBytes(result.logPath);
    ASSERT_EQ(log.rfind("\xEF\xBB\xBF", 0), 0u);
    // Reading log[at - 1] needs at to be above 0, which the byte-order mark checked just before
    // ensures: the first line feed cannot come before the fourth byte.
    for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
        ASSERT_EQ(log[at - 1], '\r') << "bare line feed at " << at;
    for (const std::string& named : std::vector<std::string>{absent + "\\\": non sauvegardé (dossier introuvable)", folder + "\\\": 2 fichiers",
                                     missingKey + "\": non sauvegardée (clef introuvable)", key.path() + "\": ",
                                     "Fichier non sauvegardé: " + folder + "\\verrou.txt (lecture impossible)",
                                     "Version du programme: 1.0.1.21", "Réglages: réglages.ini",
                                     "Total: 2 éléments sauvegardés sur 4, 2 fichiers"})
        EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;
    // The exit code closes the log and follows the outcome: 0 for Done, 1 for DoneWithWarnings
    // and, in the test with the simulated error, 2 for Failed.
    EXPECT_TRUE(EndsWith(log, "Code de sortie: 1\r\n")) << log;
}

TEST_F(CreateBackupTest, EverythingSavedIsDone) {
    std::string folder = MakeFolder("plein");
    bv::RunResult result = bv::CreateBackup(Request({folder}, {}), events);
    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_TRUE(result.problems.empty());
    std::string log = bv::test::ReadFileBytes(result.logPath);
    EXPECT_TRUE(EndsWith(log, "Code de sortie: 0\r\n")) << log;
}

// When nothing at all could be saved the run is a failure and not a warning, and it leaves neither
// an empty set nor a log behind.
TEST_F(CreateBackupTest, EmptyFolderFailsAndLeavesNothing) {
    std::string folder = MakeFolder("vide", "");
    bv::RunResult result = bv::CreateBackup(Request({folder}, {}), events);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::FolderEmpty});
    EXPECT_TRUE(result.indexPath.empty());
    EXPECT_TRUE(FilesIn(Dest()).empty());
}

TEST_F(CreateBackupTest, BothListsEmptyTouchNothing) {
    bv::RunResult result = bv::CreateBackup(Request({}, {}), events);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    // With nothing to do the run stops before it creates the destination folder or reports a step.
    EXPECT_FALSE(Exists(Dest()));
    EXPECT_TRUE(statuses.empty());
}

TEST_F(CreateBackupTest, DestinationThatCannotBeMadeFails) {
    // A plain file stands where a folder is needed, so no folder can be created below it.
    MakeFile(work.path() + "fichier", "x");
    bv::BackupRequest request = Request({MakeFolder("a")}, {});
    request.destination = work.path() + "fichier\\dessous";
    bv::RunResult result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::DestinationFailed});
}

TEST_F(CreateBackupTest, CancelDuringTheSecondFolderLeavesNoFileOfTheRun) {
    std::vector<std::string> folders;
    for (int i = 0; i < 3; ++i) folders.push_back(MakeFolder("f" + std::to_string(i), std::string(100000, char('a' + i))));
    // The cancel is set when the second folder is announced, after the first archive has been
    // written. The run then has finished work to remove as well as work in progress.
    onStatus = [&](const std::string& text) {
        if (text == "Sauvegarde dossier: " + folders[1]) cancel = true;
    };
    bv::RunResult result = bv::CreateBackup(Request(folders, {}), events);
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(FilesIn(Dest()).empty());
    // The folder being archived when the run stopped was reached: the window marks its line.
    ASSERT_EQ(result.items.size(), 2u);
    EXPECT_EQ(result.items[1].source, folders[1]);
    EXPECT_FALSE(result.items[1].saved);
    // The run must stop at the folder in progress: the third one is not even announced.
    for (auto& s : statuses) EXPECT_NE(s, "Sauvegarde dossier: " + folders[2]);
}

TEST_F(CreateBackupTest, FilesKeepTemporaryNamesUntilTheIndexIsDue) {
    bv::test::TestKey key;
    bv::test::SetString(key.subKey(), L"Valeur", L"texte");
    std::vector<std::string> seen;
    onStatus = [&](const std::string& text) {
        // The list is taken again at each of these steps, so seen ends up holding the state at the
        // last one, "Finalisation sauvegarde".
        if (text.rfind("Sauvegarde clefs: ", 0) == 0 || text == "Finalisation sauvegarde") seen = FilesIn(Dest());
    };
    bv::RunResult result = bv::CreateBackup(Request({MakeFolder("a")}, {key.path()}), events);
    ASSERT_EQ(result.outcome, RunOutcome::Done);
    std::string stem = bv::ExtractFileName(result.indexPath);
    stem.resize(stem.size() - 4);
    // At "Finalisation": the archive and the export, both under their temporary names, and the
    // marker of the working run; no index yet.
    EXPECT_EQ(seen, (std::vector<std::string>{stem + ".part", stem + "0.reg.part", stem + "0.zip.part"}));
    // Once the run is over the names have lost ".part", the marker is gone, and the index, log and
    // file list are there. A folder without an index therefore holds no complete set, however far
    // the run got.
    EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{stem + ".ini", stem + ".log", stem + ".lst", stem + "0.reg", stem + "0.zip"}));
}

// A killed run leaves its journal: what it names goes at the next run, with the journal; the
// files of a run still at work and files no journal names stay.
TEST_F(CreateBackupTest, LeftoversOfAKilledRunGoAtTheNextRunButNotThoseOfARunAtWork) {
    CreateDirectoryW(bv::Widen(Dest()).c_str(), nullptr);
    // A temporary name is the stem, the item's number and the extension: "Old-1797000000" and "0"
    // give "Old-17970000000.zip.part". The index and the log carry no number.
    const std::vector<std::string> leftovers = {"Old-17970000000.zip.part", "Old-17970000001.reg.part",
                                                "Old-1797000000.ini.tmp", "Old-1797000000.log.part"};
    // Each name stays for its own reason: a finished archive, a file with no stem in its name, a
    // file of the run still at work, a file with the killed run's stem that its journal does not
    // name, and a file whose extension is not a temporary one.
    const std::vector<std::string> kept = {"Keep-17970000000.zip", "notes.zip.part", "Live-17970000010.zip.part",
                                           "Old-17970000005.zip.part", "Old-1797000000.txt"};
    DWORD error = 0;
    {
        // A run that was killed: its journal was never finished.
        bv::RunJournal killed = bv::RunJournal::Claim(Dest(), "Old", 1797000000, error);
        ASSERT_TRUE(killed.held()) << error;
        for (const auto& name : leftovers) {
            // The name goes into the journal before the file is made. In that order a run killed
            // between the two steps leaves at most a name without a file, and never a file that no
            // journal accounts for.
            ASSERT_TRUE(killed.Note(Dest() + name));
            MakeFile(Dest() + name, "x");
        }
        // A name that is no temporary name of the set is never removed, even when named.
        ASSERT_TRUE(killed.Note(Dest() + "Old-1797000000.txt"));
    }
    // This journal stays open during the backup below, which is what marks its run as still at
    // work. The file it names must survive although it looks just like a leftover.
    bv::RunJournal atWork = bv::RunJournal::Claim(Dest(), "Live", 1797000001, error);
    ASSERT_TRUE(atWork.held()) << error;
    ASSERT_TRUE(atWork.Note(Dest() + "Live-17970000010.zip.part"));
    for (const auto& name : kept) MakeFile(Dest() + name, "x");

    bv::RunResult result = bv::CreateBackup(Request({MakeFolder("a")}, {}), events);
    ASSERT_EQ(result.outcome, RunOutcome::Done);
    std::vector<std::string> files = FilesIn(Dest());
    for (const auto& name : leftovers) EXPECT_EQ(std::count(files.begin(), files.end(), name), 0) << name;
    // The journal of the killed run goes together with the files it named, or it would be read
    // again at every later run.
    EXPECT_EQ(std::count(files.begin(), files.end(), "Old-1797000000.part"), 0);
    for (const auto& name : kept) EXPECT_EQ(std::count(files.begin(), files.end(), name), 1) << name;
    EXPECT_EQ(std::count(files.begin(), files.end(), "Live-1797000001.part"), 1);
    // Finish removes the journal file, so nothing is left for a later run to clean up.
    atWork.Finish();
    EXPECT_FALSE(Exists(Dest() + "Live-1797000001.part"));
}

// Each run claims a stem of its own: a stem held by a run at work, a set already there or a
// file of that name sends it to the next number.
TEST_F(CreateBackupTest, EachRunClaimsAStemOfItsOwn) {
    CreateDirectoryW(bv::Widen(Dest()).c_str(), nullptr);
    DWORD error = 0;
    // The first free number is the one asked for, and the claim makes the journal file that holds
    // it.
    bv::RunJournal first = bv::RunJournal::Claim(Dest(), "Same", 1797000000, error);
    ASSERT_TRUE(first.held()) << error;
    EXPECT_EQ(first.stem(), "Same-1797000000");
    bv::RunJournal second = bv::RunJournal::Claim(Dest(), "Same", 1797000000, error);
    ASSERT_TRUE(second.held()) << error;
    EXPECT_EQ(second.stem(), "Same-1797000001");
    // A finished set of the next number, and a file of the user named like a journal.
    MakeFile(Dest() + "Same-1797000002.ini", "[General]\r\nName=Same\r\nDate=x\r\n");
    MakeFile(Dest() + "Same-1797000003.part", "à moi");
    // The search starts at 1797000000 again. Numbers 0 and 1 at the end are held by runs, 2 has an
    // index and 3 has the user's file, so the first free one ends in 4.
    bv::RunJournal third = bv::RunJournal::Claim(Dest(), "Same", 1797000000, error);
    ASSERT_TRUE(third.held()) << error;
    EXPECT_EQ(third.stem(), "Same-1797000004");
    // A file named like a journal is passed over and must not be opened for writing, which would
    // have emptied it.
    EXPECT_EQ(bv::test::ReadFileBytes(Dest() + "Same-1797000003.part"), "à moi");
    // A journal of a run at work cannot be read, nor removed, by another.
    EXPECT_EQ(bv::RemoveRunLeftovers(Dest()), 0);
    EXPECT_TRUE(Exists(Dest() + "Same-1797000000.part"));
    first.Finish();
    // Once finished its stem is free again (no set was made).
    bv::RunJournal again = bv::RunJournal::Claim(Dest(), "Same", 1797000000, error);
    EXPECT_EQ(again.stem(), "Same-1797000000");
}

// Two runs of the same name into the same folder at the same time: two sets, each sound.
TEST_F(CreateBackupTest, TwoRunsOfTheSameNameAtOnceMakeTwoSets) {
    const std::string folder = MakeFolder("a", VariedText(400000));
    bv::RunResult results[2];
    // Each run has its own RunEvents: the fixture's events write to statuses, which two threads
    // must not do at once. Each thread also writes to its own element of results.
    std::thread other([&] {
        bv::RunEvents quiet;
        results[1] = bv::CreateBackup(Request({folder}, {}), quiet);
    });
    bv::RunEvents quiet;
    results[0] = bv::CreateBackup(Request({folder}, {}), quiet);
    // The other thread writes results[1], so it must be joined before either result is read.
    other.join();
    ASSERT_EQ(results[0].outcome, RunOutcome::Done);
    ASSERT_EQ(results[1].outcome, RunOutcome::Done);
    EXPECT_NE(results[0].indexPath, results[1].indexPath);
    for (const auto& result : results) EXPECT_EQ(bv::VerifySet(result.indexPath, quiet).outcome, RunOutcome::Done);
    // Two sets of four files make 8. Fewer would mean that one run overwrote or removed files of
    // the other; more, that a temporary file or a journal was left.
    EXPECT_EQ(FilesIn(Dest()).size(), 8u);  // per set: index, log, file list, archive
}

// Files of the user that only look like what a run writes are the user's: a name alone never
// makes a file a leftover, whatever the backup's name.
TEST_F(CreateBackupTest, FilesOfTheUserThatLookLikeLeftoversStay) {
    CreateDirectoryW(bv::Widen(Dest()).c_str(), nullptr);
    const std::vector<std::string> users = {"rapport-20240315101500.tmp", "notes-1234567890.part",
                                            "Photos-20240101120000.zip.part", "Test-1797000000.part",
                                            "Test-17970000000.zip.part", "Test-1797000000.ini.tmp"};
    for (const auto& name : users) MakeFile(Dest() + name, "à moi");
    // The first two names share the beginning of some of the user's files, and so does the third,
    // so the cleanup meets the closest possible look-alikes. No journal names these files, so they
    // stay.
    for (const char* name : {"Test", "rapport", "notes"}) {
        bv::BackupRequest request = Request({MakeFolder("a")}, {});
        request.name = name;
        ASSERT_EQ(bv::CreateBackup(request, events).outcome, RunOutcome::Done) << name;
    }
    // The contents are compared, not just the presence: a run that reused one of these names for
    // its own file would also fail here.
    for (const auto& name : users) EXPECT_EQ(bv::test::ReadFileBytes(Dest() + name), "à moi") << name;
}

TEST_F(CreateBackupTest, ExclusionPatternsLeaveOutFilesAndFoldersAndTheLogCountsThem) {
    std::string folder = MakeFolder("motifs");
    CreateDirectoryW(bv::Widen(folder + "build").c_str(), nullptr);
    CreateDirectoryW(bv::Widen(folder + "src").c_str(), nullptr);
    // This second "build" lies below "src". The pattern "\build\" starts with a backslash and so
    // matches at the top of the saved folder only, which leaves kept.txt in the set.
    CreateDirectoryW(bv::Widen(folder + "src\\build").c_str(), nullptr);
    MakeFile(folder + "build\\out.bin", std::string(4000, 'o'));
    MakeFile(folder + "src\\build\\kept.txt", "kept");
    MakeFile(folder + "src\\a.TMP", "12345");
    MakeFile(folder + "~$doc.docx", std::string(162, 'l'));
    // An Office lock file held without sharing: left out by a pattern, it is never opened.
    bv::UniqueFile lock(CreateFileW(bv::Widen(folder + "~$doc.docx").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    bv::BackupRequest request = Request({folder}, {});
    request.exclusions = {"*.tmp", "~$*", "\\build\\", "Thumbs.db"};
    bv::RunResult result = bv::CreateBackup(request, events);

    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].files, 2);  // x.txt, src\build\kept.txt
    const auto& excluded = result.items[0].excluded;
    // A pattern that matched nothing gets no entry, and the entries follow the order of the
    // request. "a.TMP" counts under "*.tmp", so case is ignored.
    ASSERT_EQ(excluded.size(), 3u);  // Thumbs.db left nothing out
    EXPECT_EQ(excluded[0].pattern, "*.tmp");
    EXPECT_EQ(excluded[0].files, 1);
    EXPECT_EQ(excluded[0].bytes, 5u);
    EXPECT_EQ(excluded[1].pattern, "~$*");
    EXPECT_EQ(excluded[1].bytes, 162u);
    EXPECT_EQ(excluded[2].pattern, "\\build\\");
    EXPECT_EQ(excluded[2].folders, 1);
    // An excluded folder is not walked, so its files are not counted: out.bin with its 4000 bytes
    // appears nowhere, and only the folder itself does.
    EXPECT_EQ(excluded[2].files, 0);
    const std::string log = bv::test::ReadFileBytes(result.logPath);
    // The log lists every pattern asked for, Thumbs.db included, so a reader can see that it was
    // in force even though it left nothing out.
    EXPECT_NE(log.find("Exclusions: *.tmp  ~$*  \\build\\  Thumbs.db\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("    Exclu par \"~$*\": 1 fichiers (162 octets), 0 dossiers non parcourus\r\n"), std::string::npos);
    EXPECT_NE(log.find("    Exclu par \"\\build\\\": 0 fichiers (0 octets), 1 dossiers non parcourus\r\n"),
              std::string::npos);
}

TEST_F(CreateBackupTest, ARefusedPatternSavesNothingAndNamesIt) {
    for (const char* pattern : {"*", "\\", "a|b", "  "}) {
        bv::BackupRequest request = Request({MakeFolder("a")}, {});
        // A good pattern comes first, so the run must check them all and not stop at the first.
        // One bad pattern refuses the whole run, since skipping it would save files the user
        // wanted left out, or the reverse.
        request.exclusions = {"*.tmp", pattern};
        bv::RunResult result = bv::CreateBackup(request, events);
        EXPECT_EQ(result.outcome, RunOutcome::Failed) << pattern;
        ASSERT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::PatternRefused}) << pattern;
        EXPECT_EQ(result.problems[0].item, pattern);
        EXPECT_NE(result.problems[0].detail.find(std::string("\"") + pattern + "\" est refus"), std::string::npos)
            << result.problems[0].detail;
        EXPECT_TRUE(result.indexPath.empty());
        // The patterns are checked before the destination is made, so a refused run leaves no
        // trace on the disk.
        EXPECT_FALSE(Exists(Dest()));
    }
}

TEST_F(CreateBackupTest, ARestoreSectionIsAppendedToTheLog) {
    bv::RunResult result = bv::CreateBackup(Request({MakeFolder("a")}, {}), events);
    ASSERT_FALSE(result.logPath.empty());
    const std::string before = bv::test::ReadFileBytes(result.logPath);
    // AppendToLog gives a value that tests false on success, hence ASSERT_FALSE. An empty line in
    // the list becomes a bare line end, and no second byte-order mark is written in the middle of
    // the file.
    ASSERT_FALSE(bv::AppendToLog(result.logPath, {"", "Restauration: été"}));
    EXPECT_EQ(bv::test::ReadFileBytes(result.logPath), before + "\r\nRestauration: été\r\n");
    // A log that is not there yet starts with the byte-order mark.
    const std::string fresh = work.path() + "nouveau.log";
    ASSERT_FALSE(bv::AppendToLog(fresh, {"un"}));
    EXPECT_EQ(bv::test::ReadFileBytes(fresh), "\xEF\xBB\xBFun\r\n");
    // The log's path is the index's path with another extension, so a later restore can find the
    // log from the index alone.
    EXPECT_EQ(bv::LogPathOf("C:\\d\\S-1797000000.ini"), "C:\\d\\S-1797000000.log");
}

TEST(RunLeftoverName, OnlyTemporaryNamesOfSetsCount) {
    struct Case { const char* name; bool leftover; };
    // The name must have a hyphen followed by at least ten digits, then a known temporary ending
    // in any case. "A-179700000.zip.part" has nine digits and fails; "A-179700000012.reg.part"
    // passes as ten digits and item 12. A finished name such as "A-1797000000.ini" must never
    // pass, as passing is one of the two conditions for removal, the other being the journal.
    for (Case c : {Case{"A-1797000000.part", true}, Case{"A-17970000000.zip.part", true},
                   Case{"A-179700000012.reg.part", true}, Case{"A-1797000000.log.part", true},
                   Case{"A-1797000000.ini.tmp", true}, Case{"A-1797000000.log.part.tmp", true},
                   Case{"-1797000000.part", true}, Case{"A-17970000000.ZIP.PART", true},
                   Case{"A-17970000000.zip", false}, Case{"A-1797000000.ini", false}, Case{"notes.zip.part", false},
                   Case{"A-179700000.zip.part", false}, Case{"A1797000000.zip.part", false},
                   Case{"A-1797000000.txt.part", false}, Case{"1797000000.part", false}, Case{".part", false}})
        EXPECT_EQ(bv::IsRunLeftoverName(c.name), c.leftover) << c.name;
}

// Five problems give four boxes. The empty folder and the missing key get one each, the two
// left-out files share one, and the missing folder gets none; the box with the duration comes
// last, 65 seconds being written as 1 minute 5.
TEST(BackupResultMessages, ShownInOrderWithTheLogForFilesLeftOut) {
    bv::RunResult result;
    result.outcome = RunOutcome::DoneWithWarnings;
    result.Add(Problem::Kind::FolderMissing, "C:\\absent\\");
    result.Add(Problem::Kind::FolderEmpty, "C:\\vide\\");
    result.Add(Problem::Kind::FileLeftOut, "C:\\d\\a.txt");
    result.Add(Problem::Kind::KeyMissing, "HKEY_CURRENT_USER\\Software\\Absente");
    result.Add(Problem::Kind::FileLeftOut, "C:\\d\\b.txt");
    result.indexPath = "C:\\dest\\S-1.ini";
    result.logPath = "C:\\dest\\S-1.log";
    result.seconds = 65;
    BoxAnswerer answer(IDOK);
    bv::ShowBackupResult(result);
    auto boxes = answer.Seen();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Impossible de sauvegarder le dossier \"C:\\vide\\\"");
    EXPECT_EQ(boxes[1].text, "Impossible de sauvegarder la caf de registre \"HKEY_CURRENT_USER\\Software\\Absente\"");
    EXPECT_EQ(boxes[2].caption, "Attention");
    EXPECT_EQ(boxes[2].text, "Les fichiers suivants n'ont pas pu être lus et manquent dans la sauvegarde:\r\n"
                             "C:\\d\\a.txt\r\nC:\\d\\b.txt\r\n\r\nLe détail se trouve dans le journal \"C:\\dest\\S-1.log\".");
    EXPECT_EQ(boxes[3].caption, "Information");
    EXPECT_EQ(boxes[3].text, "Sauvegarde terminé en 00 H 01 Min 05 Sec");
}

TEST(BackupResultMessages, FullDiskSaysSoAndCancelSaysNothing) {
    bv::RunResult full;
    full.outcome = RunOutcome::Failed;
    full.Add(Problem::Kind::DiskFull, "Q:\\S-10.zip", "disque plein");
    {
        BoxAnswerer answer(IDOK);
        bv::ShowBackupResult(full);
        auto boxes = answer.Seen();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Erreur");
        // The message names the place and not the file: "Q:\S-10.zip" is cut down to "Q:\", which
        // is where room has to be made.
        EXPECT_EQ(boxes[0].text, "La sauvegarde a été arrêtée: il n'y a plus assez de place dans \"Q:\\\".\r\n"
                                 "Les fichiers déjà écrits de cette sauvegarde ont été effacés.");
    }
    bv::RunResult cancelled;
    cancelled.outcome = RunOutcome::Cancelled;
    // The cancelled result holds a problem on purpose. The same problem gave a box in the test
    // above, so silence here comes from the outcome and not from an empty list.
    cancelled.Add(Problem::Kind::FolderEmpty, "C:\\vide\\");
    BoxAnswerer answer(IDOK);
    bv::ShowBackupResult(cancelled);
    // A box could appear shortly after the call, so the test waits before it concludes that there
    // was none.
    Sleep(200);
    EXPECT_TRUE(answer.Seen().empty());
}

// The file-limit question needs 65501 files; the end-to-end backup test makes them natively.

TEST(CompressionLevel, SpinBoxTextGivesALevelFrom0To9) {
    struct Case { const char* text; int level; };
    // Numbers outside the range are brought to the nearest end: 12 and 999 give 9, and -3 gives 0.
    // Text that is not wholly a number gives 0, so "4x" is not read as 4.
    for (Case c : {Case{"9", 9}, Case{"0", 0}, Case{"5", 5}, Case{"12", 9}, Case{"999", 9}, Case{"-3", 0},
                   Case{"", 0}, Case{"abc", 0}, Case{"4x", 0}})
        EXPECT_EQ(bv::CompressionLevel(c.text), c.level) << c.text;
}

}  // namespace

namespace {

TEST_F(CreateBackupTest, AnArchiveDamagedOnDiskFailsTheSetNamingArchiveAndEntryAndLeavesNoIndex) {
    std::string folder = MakeFolder("abîmé", "");
    MakeFile(folder + "texte long.txt", VariedText(60000));
    // afterWrite is called with the path of each file written, while it still has its temporary
    // name, which is why the test looks for ".zip.part". The damage therefore happens between the
    // writing and the check.
    auto flip = [](const std::string& path) {
        if (EndsWith(path, ".zip.part")) FlipInsideFirstEntry(path);
    };
    bv::BackupRequest request = Request({folder}, {});
    request.afterWrite = flip;
    bv::RunResult result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    ASSERT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::FileUnsound});
    // The problem names the archive by its final name although the file was still called ".part"
    // when the check failed. The user never sees the temporary name.
    EXPECT_TRUE(EndsWith(result.problems[0].item, "0.zip")) << result.problems[0].item;
    EXPECT_EQ(result.problems[0].item.rfind(Dest() + "Test-", 0), 0u) << result.problems[0].item;
    EXPECT_EQ(result.problems[0].detail, "le fichier \"texte long.txt\" est endommagé");
    EXPECT_TRUE(result.indexPath.empty());
    // One unsound file fails the whole set: the sound parts and the log go too, and the folder is
    // left as it was.
    EXPECT_EQ(FilesIn(Dest()), std::vector<std::string>{});

    // With the check off the same damage goes unseen: the hook does damage the file.
    request.verify = false;
    result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_FALSE(result.indexPath.empty());
}

// The limit the request gives is the one asked about (the question itself needs 65501 files:
// the end-to-end tests make them).
TEST_F(CreateBackupTest, TheFileLimitOfTheRequestIsTheOneAskedAbout) {
    const std::string folder = MakeFolder("trois");
    MakeFile(folder + "y.txt", "y");
    MakeFile(folder + "z.txt", "z");
    std::vector<long long> asked;
    events.fileLimit = [&](const std::string&, long long count) {
        // The callback gets the folder and its number of files. Answering Ignore leaves that
        // folder out of the set and lets the run go on with the next.
        asked.push_back(count);
        return bv::FileLimitAnswer::Ignore;
    };
    bv::BackupRequest request = Request({folder, MakeFolder("un")}, {});
    request.fileLimit = 2;
    bv::RunResult result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::DoneWithWarnings);
    // A single question, with the real count of 3: the folder "un" has one file, which is under
    // the limit of 2.
    EXPECT_EQ(asked, std::vector<long long>{3});
    ASSERT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::FolderSkipped});
    // The number in the text is the limit that was in force, not the count, and it travels in the
    // problem's detail. The next line shows the same text made from a detail of "65500".
    EXPECT_EQ(bv::ProblemText(result.problems[0]), "plus de 2 fichiers, ignoré");
    EXPECT_EQ(bv::ProblemText({folder, Problem::Kind::FolderSkipped, "65500"}), "plus de 65500 fichiers, ignoré");

    // Three files with a limit of 3 are allowed: the question comes above the limit and not at it.
    // asked keeps its one entry from the first run.
    request.fileLimit = 3;
    result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(result.items.size(), 2u);
    EXPECT_EQ(result.items[0].files, 3);
}

TEST_F(CreateBackupTest, AnUnexpectedErrorFailsTheSetAndItsLogSaysWhatAndAtWhichStep) {
    const std::string folder = MakeFolder("panne");
    bv::BackupRequest request = Request({folder}, {});
    request.afterWrite = [](const std::string&) { throw std::runtime_error("panne simulée"); };
    bv::RunResult result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    ASSERT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::Unexpected});
    // For an unexpected error the item is the step, worded as the last status the run reported, so
    // the log can say where it stopped.
    EXPECT_EQ(result.problems[0].item, "Sauvegarde dossier: " + folder);
    EXPECT_EQ(result.problems[0].detail, "panne simulée");
    EXPECT_TRUE(result.indexPath.empty());
    // This failure keeps its log while the index is missing, unlike a damaged archive, which
    // leaves no file at all. The log is the only record of what went wrong.
    ASSERT_FALSE(result.logPath.empty());
    const std::string log = bv::test::ReadFileBytes(result.logPath);
    EXPECT_NE(log.find("Problème: erreur inattendue à l'étape \"Sauvegarde dossier: " + folder + "\": panne simulée\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Code de sortie: 2"), std::string::npos) << log;
    // What the run left under temporary names goes with the next run into the folder.
    request.afterWrite = nullptr;
    result = bv::CreateBackup(request, events);
    ASSERT_EQ(result.outcome, RunOutcome::Done);
    for (const std::string& file : FilesIn(Dest())) EXPECT_FALSE(EndsWith(file, ".part")) << file;
}

TEST_F(CreateBackupTest, AnEditedExportFailsTheSetAndASoundSetLogsTheCheckTime) {
    bv::test::TestKey key(" vérifiée");
    bv::test::SetString(key.subKey(), L"Valeur", L"texte");
    bv::BackupRequest request = Request({MakeFolder("a")}, {key.path()});
    // Only the export is changed here, so the archive of the same run is sound and the failure
    // must come from the check of the .reg file.
    request.afterWrite = [](const std::string& path) {
        if (EndsWith(path, ".reg.part")) AddBadLine(path);
    };
    bv::RunResult result = bv::CreateBackup(request, events);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    ASSERT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::FileUnsound});
    EXPECT_TRUE(EndsWith(result.problems[0].item, "0.reg")) << result.problems[0].item;
    EXPECT_EQ(result.problems[0].detail, "ligne mal formée: \"n\"=dword:1");
    EXPECT_EQ(FilesIn(Dest()), std::vector<std::string>{});

    request.afterWrite = nullptr;
    result = bv::CreateBackup(request, events);
    ASSERT_EQ(result.outcome, RunOutcome::Done);
    const std::string log = bv::test::ReadFileBytes(result.logPath);
    // The text stops after the first digit of the seconds, so any check time below ten seconds
    // passes and the test does not depend on the speed of the machine.
    EXPECT_NE(log.find("\r\nVérification après création: 00 H 00 Min 0"), std::string::npos) << log;
    EXPECT_EQ(bv::VerifySet(result.indexPath, events).outcome, RunOutcome::Done);
}

TEST_F(CreateBackupTest, CheckingASetNamesEachDamagedOrMissingFile) {
    bv::test::TestKey first(" un"), second(" deux");
    bv::test::SetString(first.subKey(), L"Valeur", L"un");
    bv::test::SetString(second.subKey(), L"Valeur", L"deux");
    std::string one = MakeFolder("un", ""), two = MakeFolder("deux", "");
    MakeFile(one + "long.txt", VariedText(60000));
    MakeFile(two + "b.txt", VariedText(30000));
    MakeFile(two + "c.txt", "c");
    // Two folders and two keys give four files to damage, one in each way. The set is checked once
    // while still sound, so the failures found later can only come from the changes made below.
    bv::RunResult made = bv::CreateBackup(Request({one, two}, {first.path(), second.path()}), events);
    ASSERT_EQ(made.outcome, RunOutcome::Done);
    bv::RunResult checked = bv::VerifySet(made.indexPath, events);
    EXPECT_EQ(checked.outcome, RunOutcome::Done);
    EXPECT_TRUE(checked.problems.empty());

    const std::string stem = made.indexPath.substr(0, made.indexPath.size() - 4);
    FlipInsideFirstEntry(stem + "0.zip");
    std::string cut = bv::test::ReadFileBytes(stem + "1.zip");
    // Cutting the tail removes the end record of the zip, which takes at least 22 bytes and is
    // where a reader finds the list of entries. The archive then cannot be opened at all, and no
    // single entry can be named.
    bv::test::WriteFileBytes(stem + "1.zip", cut.substr(0, cut.size() - 30));
    DeleteFileW(bv::Widen(stem + "0.reg").c_str());
    AddBadLine(stem + "1.reg");
    checked = bv::VerifySet(made.indexPath, events);
    EXPECT_EQ(checked.outcome, RunOutcome::Failed);
    ASSERT_EQ(checked.problems.size(), 4u);
    // The archives come before the exports, each in index order. The check goes on after the first
    // bad file, so one run tells the user everything that is damaged.
    const std::pair<std::string, std::string> expected[] = {
        {stem + "0.zip", "le fichier \"long.txt\" est endommagé"},
        {stem + "1.zip", "archive illisible ou tronquée"},
        {stem + "0.reg", "export introuvable"},
        {stem + "1.reg", "ligne mal formée: \"n\"=dword:1"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(checked.problems[i].kind, Problem::Kind::FileUnsound) << i;
        EXPECT_EQ(checked.problems[i].item, expected[i].first);
        EXPECT_EQ(checked.problems[i].detail, expected[i].second);
    }
    // An archive with fewer entries than its log says it got.
    bv::BackupRequest another = Request({two}, {});
    another.name = "Autre";  // the same second would give the same set otherwise
    bv::RunResult again = bv::CreateBackup(another, events);
    ASSERT_EQ(again.outcome, RunOutcome::Done);
    std::string log = bv::test::ReadFileBytes(again.logPath);
    // The archive's count line: "[files] <archive> 2".
    const size_t at = log.find(".zip 2\r\n");
    ASSERT_NE(at, std::string::npos) << log;
    // The 8 characters replaced are ".zip 2" and the line end, and the new text has the same
    // length. The archive is untouched and sound, so only the comparison with the log's count can
    // find the difference.
    bv::test::WriteFileBytes(again.logPath, log.replace(at, 8, ".zip 3\r\n"));
    checked = bv::VerifySet(again.indexPath, events);
    ASSERT_EQ(checked.problems.size(), 1u);
    EXPECT_EQ(checked.problems[0].detail, "2 fichiers dans l'archive au lieu de 3");
    EXPECT_EQ(bv::VerifySet(work.path() + "absent.ini", events).outcome, RunOutcome::Failed);
}

}  // namespace

namespace {

TEST(BackupResultMessages, AFileThatDoesNotReadBackIsNamedAsAFailure) {
    bv::RunResult failed;
    failed.outcome = RunOutcome::Failed;
    // The path and the detail are joined in the box as "path: detail", on a line of their own. The
    // last line tells the user that no index was written, so there is no set to restore from.
    failed.Add(Problem::Kind::FileUnsound, "C:\\dest\\S-10.zip", "le fichier \"a.txt\" est endommagé");
    BoxAnswerer answer(IDOK);
    bv::ShowBackupResult(failed);
    auto boxes = answer.Seen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Erreur");
    EXPECT_EQ(boxes[0].text, "La sauvegarde a échoué: ce fichier ne se relit pas correctement.\r\n"
                             "C:\\dest\\S-10.zip: le fichier \"a.txt\" est endommagé\r\n"
                             "Aucun index n'a été écrit.");
}

}  // namespace

namespace {

TEST_F(CreateBackupTest, ARestoreRefusesAnArchiveWithFewerFilesThanItsLogSays) {
    std::string folder = MakeFolder("source", "");
    MakeFile(folder + "a.txt", "a");
    MakeFile(folder + "b.txt", "b");
    bv::RunResult made = bv::CreateBackup(Request({folder}, {}), events);
    ASSERT_EQ(made.outcome, RunOutcome::Done);
    std::string log = bv::test::ReadFileBytes(made.logPath);
    // The archive's count line: "[files] <archive> 2".
    const size_t at = log.find(".zip 2\r\n");
    ASSERT_NE(at, std::string::npos) << log;
    bv::test::WriteFileBytes(made.logPath, log.replace(at, 8, ".zip 3\r\n"));
    // The source file is deleted so that its return would prove the archive was unpacked. With the
    // file left in place the last check could not tell a refusal from a restore.
    DeleteFileW(bv::Widen(folder + "a.txt").c_str());

    bv::RestoreRequest restore;
    restore.indexPath = made.indexPath;
    bv::RunResult result = bv::RestoreSet(restore, events);
    // An archive that does not match its log is refused as an item, and the restore itself ends
    // with warnings. VerifySet finds the same mismatch with the same text, but reports it as
    // FileUnsound and not as ArchiveUnsound.
    EXPECT_EQ(result.outcome, RunOutcome::DoneWithWarnings);
    ASSERT_EQ(KindsOf(result), std::vector<Problem::Kind>{Problem::Kind::ArchiveUnsound});
    EXPECT_EQ(result.problems[0].detail, "2 fichiers dans l'archive au lieu de 3");
    EXPECT_FALSE(Exists(folder + "a.txt"));
}

}  // namespace
