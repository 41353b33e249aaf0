// Listing and deleting backup sets, the recycle bin and the folder tree delete, under Wine.
#include "engine/backup_sets.h"
#include "shell/backup_list.h"
#include "engine/folder_tree.h"
#include "engine/recycle_bin.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/restore_support.h"
#include "engine/tests/scratch_folder.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bv::test;

// A hidden list box standing in for lbSaveFound.
class ListBox {
public:
    // Created without WS_VISIBLE, so nothing shows on screen, and without LBS_SORT, so lines keep
    // the order in which they were added. The tests need that order to pair each line with its
    // file name.
    ListBox() : hwnd_(CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr)) {}
    ~ListBox() { DestroyWindow(hwnd_); }
    HWND get() const { return hwnd_; }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        int count = int(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // LB_GETTEXT is given no buffer size, so a line must stay under 512 characters, its
            // ending zero included.
            wchar_t text[512] = {};
            SendMessageW(hwnd_, LB_GETTEXT, i, LPARAM(text));
            lines.push_back(bv::Narrow(text));
        }
        return lines;
    }

private:
    HWND hwnd_;
};

// Entries of a folder, sorted, sub-folders marked with a trailing "\".
std::vector<std::string> FolderContent(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // The folder must end with its separator, because the mask is appended directly. A folder that
    // cannot be opened looks the same as an empty one.
    HANDLE find = FindFirstFileW(bv::Widen(folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = bv::Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        names.push_back(name + ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "\\" : ""));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // The order is by byte value, which expected lists must follow: "SAVE-100extra.txt" comes
    // before "Save-10.zip" because capitals sort first, and "Save-10.zip" before "Save-100dir\"
    // because "." sorts before "0".
    std::sort(names.begin(), names.end());
    return names;
}

// The desktop trash outlives a test, so names sent there must not repeat. In process 1234 the
// first call with "Bin-" gives "Bin-1234x1" and the next call ends in "x2".
std::string Unique(const std::string& stem) {
    static int counter = 0;
    return stem + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(++counter);
}

// Keeps the recycle preference of one test and puts the default back.
class RecyclePreference {
public:
    // The preference is global to the process. The destructor sets it to true whatever it was
    // before, so two of these objects should not be nested in one test.
    explicit RecyclePreference(bool use) { bv::SetUseRecycleBin(use); }
    ~RecyclePreference() { bv::SetUseRecycleBin(true); }
};

// Removes what a test put into the desktop trash.
class TrashedNames {
public:
    void Add(const std::string& name) { names_.push_back(name); }
    // Runs when the test ends, even through a failed ASSERT. A trashed item has two parts, the
    // data in the files folder and a ".trashinfo" record in the info folder beside it, and both
    // must go.
    ~TrashedNames() {
        for (const auto& name : names_) {
            std::string files = TrashFilesFolder();
            RemoveTree(files + name);
            DeleteFileW(bv::Widen(files + "..\\info\\" + name + ".trashinfo").c_str());
        }
    }

private:
    std::vector<std::string> names_;
};

// The least an index needs to be listed: a name and a date. It names no folder and no key, so the
// member files in these tests are found by their names alone.
const char* const kIndexText = "[General]\r\nName=Alpha\r\nDate=14/12/2008 13:40:05\r\n\r\n";

TEST(ListBackups, ShowsEveryIndexFileAndNothingElse) {
    ScratchFolder folder;
    const std::string& d = folder.path();
    // Accepted: A-1, b-2 with section and keys in another case, g-7 with a capital extension and
    // [GENERAL] after another section, and h-8 with a byte order mark and accents. Refused: no
    // date, an empty name, another extension, the longer ".inix", a folder named like an index,
    // and an empty file.
    WriteFileBytes(d + "A-1.ini", kIndexText);
    WriteFileBytes(d + "b-2.ini", "[general]\r\nname=Beta\r\nDATE=01/01/2009\r\n");
    WriteFileBytes(d + "c-3.ini", "[General]\r\nName=NoDate\r\n");
    WriteFileBytes(d + "d-4.ini", "[General]\r\nName=\r\nDate=01/01/2009\r\n");
    WriteFileBytes(d + "e-5.txt", kIndexText);
    WriteFileBytes(d + "e-6.inix", kIndexText);
    CreateDirectoryW(bv::Widen(d + "f-6.ini").c_str(), nullptr);
    WriteFileBytes(d + "g-7.INI", "[Keys]\r\ng-70=HKEY_CURRENT_USER\\Software\r\n\r\n[GENERAL]\r\nDate=2009\r\nName=Gamma\r\n");
    WriteFileBytes(d + "h-8.ini", "\xEF\xBB\xBF[General]\r\nName=\xC3\x89t\xC3\xA9\r\nDate=2009\r\n");
    WriteFileBytes(d + "i-9.ini", "");
    WriteFileBytes(d + "Sauvegarde.zip", "not an index");

    ListBox list;
    bv::ListBackups(list.get(), d, true);
    const auto lines = list.Lines();
    const auto& files = bv::FoundIndexList();
    // Must hold before the pairing below, which uses one position for both lists.
    ASSERT_EQ(lines.size(), files.size());
    // Compared as a set of pairs because the file system decides the order of the listing; the
    // pairs still prove that each line stands beside its own file.
    std::set<std::pair<std::string, std::string>> shown;
    for (size_t i = 0; i < lines.size(); ++i) shown.insert({files[i], lines[i]});
    const std::set<std::pair<std::string, std::string>> expected = {
        {"A-1.ini", "Alpha 14/12/2008 13:40:05  (compl\xC3\xA8te)"},
        {"b-2.ini", "Beta 01/01/2009  (compl\xC3\xA8te)"},
        {"g-7.INI", "Gamma 2009  (compl\xC3\xA8te)"},
        {"h-8.ini", "\xC3\x89t\xC3\xA9 2009  (compl\xC3\xA8te)"},
    };
    EXPECT_EQ(shown, expected);
}

TEST(ListBackups, MissingFolderKeepsTheListAndSaysSoUnlessSilent) {
    ScratchFolder folder;
    WriteFileBytes(folder.path() + "A-1.ini", kIndexText);
    ListBox list;
    bv::ListBackups(list.get(), folder.path(), true);
    // The list must hold a line first, or the check at the end could not tell a list left alone
    // from one that was emptied.
    ASSERT_EQ(list.Lines().size(), 1u);

    const std::string missing = folder.path() + "absent";
    {
        BoxAnswerer boxes(IDOK);
        bv::ListBackups(list.get(), missing, true);
        // Gives an unwanted box time to appear before the test concludes that there was none.
        Sleep(100);
        EXPECT_TRUE(boxes.Seen().empty());
    }
    {
        BoxAnswerer boxes(IDOK);
        bv::ListBackups(list.get(), missing, false);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Erreur");
        // The message shows the folder with a trailing "\" although the path was passed without
        // one: the separator is added before the text is made.
        EXPECT_EQ(seen[0].text, "Le dossier \"" + missing + "\\\" n'existe pas");
    }
    EXPECT_EQ(list.Lines().size(), 1u);
    EXPECT_EQ(bv::FoundIndexList().size(), 1u);
}

TEST(ListBackups, EmptyFolderClearsTheListAndSaysSoUnlessSilent) {
    ScratchFolder full, empty;
    WriteFileBytes(full.path() + "A-1.ini", kIndexText);
    ListBox list;
    bv::ListBackups(list.get(), full.path(), true);
    // Starts from a filled list, so that the empty lines afterwards prove clearing. This is the
    // opposite of a missing folder, which leaves the old list standing.
    ASSERT_EQ(list.Lines().size(), 1u);
    {
        BoxAnswerer boxes(IDOK);
        bv::ListBackups(list.get(), empty.path(), true);
        Sleep(100);
        EXPECT_TRUE(boxes.Seen().empty());
        EXPECT_TRUE(list.Lines().empty());
        EXPECT_TRUE(bv::FoundIndexList().empty());
    }
    // The list is already empty here; the point of this second call is the message, which has the
    // caption "Information" and not "Erreur".
    BoxAnswerer boxes(IDOK);
    bv::ListBackups(list.get(), empty.path(), false);
    auto seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Information");
    EXPECT_EQ(seen[0].text, "Ce dossier ne contient aucune sauvegarde");
}

// Lists the folder and returns the position of the index file `name`.
int PositionOf(const ListBox& list, const std::string& folder, const std::string& name) {
    // DeleteBackup takes a position in the list that ListBackups last filled, so the folder is
    // listed here first. The position holds until the next listing; -1 means that the name was not
    // listed.
    bv::ListBackups(list.get(), folder, true);
    const auto& files = bv::FoundIndexList();
    auto at = std::find(files.begin(), files.end(), name);
    return at == files.end() ? -1 : int(at - files.begin());
}

TEST(DeleteBackup, RemovesTheFilesOfItsSetWhateverTheirCaseAndNothingElse) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    const std::string& d = folder.path();
    // The set is Save-100. Its members are the index, the log in capitals, "Save-1000.zip" (stem
    // plus 0) and "save-1001.reg" (stem plus 1). The others come close: letters after the stem,
    // another stem, a shorter one, and a letter in front.
    for (const char* name : {"Save-100.ini", "Save-1000.zip", "save-1001.reg", "SAVE-100.log", "SAVE-100extra.txt",
                             "Other-100.zip", "Save-10.zip", "xSave-100.zip"})
        WriteFileBytes(d + name, name == std::string("Save-100.ini") ? kIndexText : "x");
    CreateDirectoryW(bv::Widen(d + "Save-100dir").c_str(), nullptr);
    WriteFileBytes(d + "Save-100dir\\inside.txt", "x");

    ListBox list;
    int position = PositionOf(list, d, "Save-100.ini");
    ASSERT_GE(position, 0);
    // The last argument turns the question off. No box is answered in this test, so asking would
    // leave it waiting.
    EXPECT_TRUE(bv::DeleteBackup(position, d, false));
    // Only the set's own files go: a file or a sub-folder whose name merely begins with the stem
    // is the user's, not the set's.
    const std::vector<std::string> left = {"Other-100.zip", "SAVE-100extra.txt", "Save-10.zip", "Save-100dir\\",
                                           "xSave-100.zip"};
    EXPECT_EQ(FolderContent(d), left);
    EXPECT_TRUE(PathExists(d + "Save-100dir\\inside.txt"));
    // Nothing of the set is left: a second deletion finds nothing.
    EXPECT_FALSE(bv::DeleteBackup(position, d, false));
}

TEST(DeleteBackup, OutOfRangeOrNotConfirmedDoesNothing) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    WriteFileBytes(folder.path() + "Save-1.ini", kIndexText);
    WriteFileBytes(folder.path() + "Save-10.zip", "x");
    ListBox list;
    // With one set listed, 0 is the sole valid position, which makes -1 and 1 the nearest values
    // outside on either side.
    ASSERT_EQ(PositionOf(list, folder.path(), "Save-1.ini"), 0);
    {
        // The answerer would say Yes, so a question asked for a bad position would be recorded,
        // and could not pass as a refusal by the user.
        BoxAnswerer boxes(IDYES);
        EXPECT_FALSE(bv::DeleteBackup(-1, folder.path(), true));
        EXPECT_FALSE(bv::DeleteBackup(1, folder.path(), true));
        Sleep(100);
        EXPECT_TRUE(boxes.Seen().empty());
    }
    {
        BoxAnswerer boxes(IDNO);
        EXPECT_FALSE(bv::DeleteBackup(0, folder.path(), true));
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Confirmation");
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir effacer la sauvegarde sélectionnée?");
    }
    // Both files must still be there after the two bad positions and the No, which leaves the Yes
    // below something to delete.
    EXPECT_EQ(FolderContent(folder.path()).size(), 2u);
    BoxAnswerer boxes(IDYES);
    EXPECT_TRUE(bv::DeleteBackup(0, folder.path(), true));
    EXPECT_TRUE(FolderContent(folder.path()).empty());
}

// A network share has no recycle bin: the shell would delete for good without a word. With
// the recycle preference on, the question says so first; No leaves everything.
TEST(DeleteBackup, OnADriveWithoutRecycleBinTheQuestionSaysItIsForGood) {
    // Drive P: exists only when the fixture script has prepared it; without it the test is
    // skipped, not failed.
    if (FixtureFolder().empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    ASSERT_EQ(GetDriveTypeW(L"P:\\"), UINT(DRIVE_REMOTE)) << "the fixture maps P: as a network drive";
    const std::string d = "P:\\" + Unique("sets") + "\\";
    ASSERT_TRUE(CreateDirectoryW(bv::Widen(d).c_str(), nullptr));
    // The recycle preference is on, so the different question can only come from the drive, not
    // from the setting.
    RecyclePreference toTheBin(true);
    const std::string stem = Unique("Net-");
    TrashedNames trashed;
    // Registered before the deletion, so that files which did land in the trash against
    // expectation are still cleaned up.
    for (const std::string& name : {stem + ".ini", stem + "0.zip"}) trashed.Add(name);
    WriteFileBytes(d + stem + ".ini", kIndexText);
    WriteFileBytes(d + stem + "0.zip", "zip bytes");
    // A second set, which must survive the deletion of the first and then serves for the
    // delete-all part.
    WriteFileBytes(d + "T-1.ini", kIndexText);
    ListBox list;
    const int position = PositionOf(list, d, stem + ".ini");
    ASSERT_GE(position, 0);
    const std::string question = "Le lecteur \"P:\\\" n'a pas de corbeille: la sauvegarde sera effacée définitivement.\r\n"
                                 "Effacer définitivement la sauvegarde sélectionnée?";
    {
        BoxAnswerer boxes(IDNO);
        EXPECT_FALSE(bv::DeleteBackup(position, d, true));
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Confirmation");
        EXPECT_EQ(seen[0].text, question);
    }
    // Three files: the index and archive of the set, plus T-1.ini.
    EXPECT_EQ(FolderContent(d).size(), 3u);
    {
        BoxAnswerer boxes(IDYES);
        EXPECT_TRUE(bv::DeleteBackup(position, d, true));
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, question);
    }
    EXPECT_EQ(FolderContent(d), std::vector<std::string>{"T-1.ini"});
    // Gone from the share and not in the trash either: the deletion was for good, as the question
    // said.
    EXPECT_FALSE(PathExists(TrashFilesFolder() + stem + "0.zip"));
    // Everything: one question, which says so too.
    bv::ListBackups(list.get(), d, true);
    ASSERT_EQ(bv::FoundIndexList().size(), 1u);
    {
        BoxAnswerer boxes(IDYES);
        EXPECT_TRUE(bv::DeleteAllBackups(d));
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Le lecteur \"P:\\\" n'a pas de corbeille: les sauvegardes seront effacées "
                                "définitivement.\r\nTout effacer définitivement?");
    }
    EXPECT_TRUE(FolderContent(d).empty());
    // This folder was made by hand on P:, not by a ScratchFolder, so the test removes it itself.
    // That works because the folder is empty by now.
    RemoveDirectoryW(bv::Widen(d).c_str());
}

// What decides "has a recycle bin", from the answers the program asks for. Under Wine the
// shell answers the query for every drive, so the query's failure is seen here only.
TEST(RecycleBin, OnlyAFixedDriveWhoseBinAnswersHasOne) {
    // Both conditions are needed: a fixed drive whose query fails has no bin, and the other drive
    // types have none even when the query succeeds.
    struct Case { UINT type; bool queried; bool has; };
    for (Case c : {Case{DRIVE_FIXED, true, true}, Case{DRIVE_FIXED, false, false}, Case{DRIVE_REMOTE, true, false},
                   Case{DRIVE_REMOVABLE, true, false}, Case{DRIVE_CDROM, true, false}, Case{DRIVE_RAMDISK, true, false},
                   Case{DRIVE_UNKNOWN, true, false}, Case{DRIVE_NO_ROOT_DIR, true, false}})
        EXPECT_EQ(bv::DriveHasRecycleBin(c.type, c.queried), c.has) << c.type << " " << c.queried;
    ScratchFolder folder;
    EXPECT_TRUE(bv::HasRecycleBin(folder.path()));
    EXPECT_EQ(bv::VolumeRootOf("C:\\windows\\"), "C:\\");
    if (!FixtureFolder().empty()) {
        EXPECT_FALSE(bv::HasRecycleBin("P:\\"));
        EXPECT_EQ(bv::VolumeRootOf("P:\\"), "P:\\");
    }
    // A blank path belongs to no drive and must give false.
    EXPECT_FALSE(bv::HasRecycleBin(""));
}

TEST(DeleteBackup, IndexFileWithoutStemMatchesNothing) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    // The stem of ".ini" is empty. Taken as a prefix it would claim names made of digits alone,
    // such as "0.zip", so the deletion is refused and even the index stays.
    WriteFileBytes(folder.path() + ".ini", kIndexText);
    WriteFileBytes(folder.path() + "keep.txt", "x");
    ListBox list;
    ASSERT_EQ(PositionOf(list, folder.path(), ".ini"), 0);
    EXPECT_FALSE(bv::DeleteBackup(0, folder.path(), false));
    EXPECT_EQ(FolderContent(folder.path()), (std::vector<std::string>{".ini", "keep.txt"}));
}

TEST(DeleteAllBackups, AsksOnceThenDeletesEverySetListed) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    const std::string& d = folder.path();
    // Six files in all: One-1 owns "One-10.zip", Two-2 owns "Two-20.reg" and "Two-21.zip", and
    // unrelated.txt belongs to neither.
    for (const char* name : {"One-1.ini", "Two-2.ini"}) WriteFileBytes(d + name, kIndexText);
    for (const char* name : {"One-10.zip", "Two-20.reg", "Two-21.zip", "unrelated.txt"}) WriteFileBytes(d + name, "x");
    ListBox list;
    bv::ListBackups(list.get(), d, true);
    ASSERT_EQ(bv::FoundIndexList().size(), 2u);
    {
        BoxAnswerer boxes(IDNO);
        EXPECT_FALSE(bv::DeleteAllBackups(d));
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Êtes-vous sûrs de vouloir tout effacer?");
    }
    EXPECT_EQ(FolderContent(d).size(), 6u);
    {
        BoxAnswerer boxes(IDYES);
        EXPECT_TRUE(bv::DeleteAllBackups(d));
        // One question covers both sets; it is not repeated for each.
        EXPECT_EQ(boxes.Seen().size(), 1u);
    }
    EXPECT_EQ(FolderContent(d), std::vector<std::string>{"unrelated.txt"});
    BoxAnswerer boxes(IDOK);
    // A fresh listing of the folder confirms the result. It is silent, so the emptied folder
    // brings no message.
    bv::ListBackups(list.get(), d, true);
    Sleep(100);
    EXPECT_TRUE(list.Lines().empty());
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST(FindBackupSets, GivesIndexPathNameDateAndLine) {
    ScratchFolder folder;
    const std::string& d = folder.path();
    WriteFileBytes(d + "A-1.ini", kIndexText);
    WriteFileBytes(d + "c-3.ini", "[General]\r\nName=NoDate\r\n");
    std::vector<bv::BackupSet> sets;
    ASSERT_EQ(bv::FindBackupSets(d, sets), bv::ListOutcome::Listed);
    // c-3.ini has no date and is left out without making the listing fail.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].indexPath, d + "A-1.ini");
    EXPECT_EQ(sets[0].name, "Alpha");
    EXPECT_EQ(sets[0].date, "14/12/2008 13:40:05");
    // The plain name and date; the mark for a full set that ListBackups shows is not part of this
    // line.
    EXPECT_EQ(sets[0].line, "Alpha 14/12/2008 13:40:05");
    // Without its separator too; a missing folder says so and gives nothing.
    std::string noSeparator = d.substr(0, d.size() - 1);
    ASSERT_EQ(bv::FindBackupSets(noSeparator, sets), bv::ListOutcome::Listed);
    EXPECT_EQ(sets.size(), 1u);
    // `sets` still holds the entry from the call before, so its being empty afterwards proves that
    // a missing folder clears it.
    EXPECT_EQ(bv::FindBackupSets(d + "absent", sets), bv::ListOutcome::FolderMissing);
    EXPECT_TRUE(sets.empty());
}

TEST(FindBackupSets, ABlankFolderIsMissingNotTheRootOfTheDrive) {
    std::vector<bv::BackupSet> sets;
    // If a separator were simply added to the blank text it would read "\", which Windows takes as
    // the root of the current drive. That folder exists, and its files would be searched.
    EXPECT_EQ(bv::FindBackupSets("", sets), bv::ListOutcome::FolderMissing);
    EXPECT_TRUE(sets.empty());
}

TEST(DeleteBackupSet, RemovesTheSetOfAnIndexPathAndItsLog) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    const std::string& d = folder.path();
    // "S-17970000000.zip" is the stem S-1797000000 followed by position 0. T-1797000000.ini has
    // the same number but another stem, and must stay.
    for (const char* name : {"S-1797000000.ini", "S-1797000000.log", "S-17970000000.zip", "T-1797000000.ini"})
        WriteFileBytes(d + name, kIndexText);
    EXPECT_TRUE(bv::DeleteBackupSet(d + "S-1797000000.ini"));
    EXPECT_EQ(FolderContent(d), std::vector<std::string>{"T-1797000000.ini"});
    // The index is gone, so a second deletion of the same path finds nothing and returns false.
    EXPECT_FALSE(bv::DeleteBackupSet(d + "S-1797000000.ini"));
}

TEST(DeleteBackupSet, LeavesASetWhoseNameOnlyBeginsWithItsStem) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    const std::string& d = folder.path();
    // The copy's stem, "S-1797000000 copie", begins with the whole stem of the set being deleted.
    // Only the first three names belong to that set: after the stem, the others go on with a blank
    // or a hyphen, not with a position or an extension.
    for (const char* name : {"S-1797000000.ini", "S-17970000000.zip", "S-17970000001.reg", "S-1797000000 copie.ini",
                             "S-1797000000 copie0.zip", "S-1797000000 copie.log", "S-1797000000-notes.txt"})
        WriteFileBytes(d + name, kIndexText);
    EXPECT_TRUE(bv::DeleteBackupSet(d + "S-1797000000.ini"));
    EXPECT_EQ(FolderContent(d), (std::vector<std::string>{"S-1797000000 copie.ini", "S-1797000000 copie.log",
                                                          "S-1797000000 copie0.zip", "S-1797000000-notes.txt"}));
}

TEST(RecycleBin, DeletedSetArrivesInTheDesktopTrash) {
    RecyclePreference toTheBin(true);
    ScratchFolder folder;
    const std::string stem = Unique("Bin-");
    TrashedNames trashed;
    // The names are registered before anything is deleted, so the trash is cleaned even if a later
    // check ends the test early.
    for (const std::string& name : {stem + ".ini", stem + "0.zip", stem + "1.reg"}) trashed.Add(name);
    WriteFileBytes(folder.path() + stem + ".ini", kIndexText);
    WriteFileBytes(folder.path() + stem + "0.zip", "zip bytes");
    WriteFileBytes(folder.path() + stem + "1.reg", "reg bytes");

    ListBox list;
    int position = PositionOf(list, folder.path(), stem + ".ini");
    ASSERT_GE(position, 0);
    EXPECT_TRUE(bv::DeleteBackup(position, folder.path(), false));
    EXPECT_TRUE(FolderContent(folder.path()).empty());
    const std::string trash = TrashFilesFolder();
    // Contents are compared as well as names: this shows that the files were moved intact, not
    // just that something of that name is in the trash.
    EXPECT_EQ(ReadFileBytes(trash + stem + "0.zip"), "zip bytes");
    EXPECT_TRUE(PathExists(trash + stem + ".ini"));
    EXPECT_EQ(ReadFileBytes(trash + stem + "1.reg"), "reg bytes");
}

TEST(RecycleBin, SendToRecycleBinMovesAFolderInOnePiece) {
    ScratchFolder folder;
    const std::string name = Unique("Whole-");
    TrashedNames trashed;
    trashed.Add(name);
    const std::string path = folder.path() + name;
    CreateDirectoryW(bv::Widen(path).c_str(), nullptr);
    WriteFileBytes(path + "\\a.txt", "a");
    EXPECT_TRUE(bv::SendToRecycleBin(path));
    EXPECT_FALSE(PathExists(path));
    // The file is found below the folder's own name in the trash, so the folder travelled whole
    // and its files were not sent one by one.
    EXPECT_EQ(ReadFileBytes(TrashFilesFolder() + name + "\\a.txt"), "a");
    // A blank path is refused, not taken for some current folder.
    EXPECT_FALSE(bv::SendToRecycleBin(""));
}

TEST(DeleteFolderTree, ForGoodRemovesProtectedFilesAndSubFolders) {
    RecyclePreference forGood(false);
    ScratchFolder folder;
    const std::string tree = folder.path() + "tree";
    CreateDirectoryW(bv::Widen(tree).c_str(), nullptr);
    CreateDirectoryW(bv::Widen(tree + "\\sub").c_str(), nullptr);
    CreateDirectoryW(bv::Widen(tree + "\\sub\\deeper").c_str(), nullptr);
    // Windows refuses to delete a read-only file until that attribute is cleared, and hidden or
    // system files are easily missed. The attributes are spread over three levels, with all of
    // them together on the deepest.
    const std::pair<const char*, DWORD> files[] = {
        {"\\plain.txt", FILE_ATTRIBUTE_ARCHIVE},     {"\\ro.txt", FILE_ATTRIBUTE_READONLY},
        {"\\sub\\hidden.txt", FILE_ATTRIBUTE_HIDDEN}, {"\\sub\\deeper\\system.txt", FILE_ATTRIBUTE_SYSTEM},
        {"\\sub\\deeper\\all.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& [name, attributes] : files) {
        WriteFileBytes(tree + name, "x");
        SetFileAttributesW(bv::Widen(tree + name).c_str(), attributes);
    }
    StatusLog status;
    bv::RunEvents events;
    events.status = status.Sink();
    EXPECT_TRUE(bv::DeleteFolderTree(tree + "\\", events).gone);
    EXPECT_FALSE(PathExists(tree));
    // The first status line names the folder exactly as it was passed, trailing separator
    // included.
    EXPECT_EQ(status.lines().front(), "Effacement de: " + tree + "\\");
    EXPECT_TRUE(status.Contains("Effacement de: " + tree + "\\sub"));
    // Nothing was there to remove, and that is not reported as gone. The empty events show that a
    // status receiver is optional.
    EXPECT_FALSE(bv::DeleteFolderTree(folder.path() + "absent", {}).gone);
}

TEST(DeleteFolderTree, WithTheRecyclePreferenceTheFolderGoesToTheTrash) {
    RecyclePreference toTheBin(true);
    ScratchFolder folder;
    const std::string name = Unique("Tree-");
    TrashedNames trashed;
    trashed.Add(name);
    const std::string tree = folder.path() + name;
    CreateDirectoryW(bv::Widen(tree).c_str(), nullptr);
    WriteFileBytes(tree + "\\ro.txt", "ro");
    // Read-only must not stop the move to the trash, where the file is then expected with its
    // content.
    SetFileAttributesW(bv::Widen(tree + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(bv::DeleteFolderTree(tree + "\\", {}).gone);
    EXPECT_FALSE(PathExists(tree));
    EXPECT_EQ(ReadFileBytes(TrashFilesFolder() + name + "\\ro.txt"), "ro");
}

// Wine shows a Unix symbolic link to a folder as a folder with the reparse-point mark (0x410),
// as Windows shows a junction. Removing it must not reach into the folder it points to.
TEST(DeleteFolderTree, NeverFollowsALinkToAFolder) {
    const std::string fixture = FixtureFolder();
    if (fixture.empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    RecyclePreference forGood(false);
    const std::string tree = fixture + "linktree\\tree\\";
    const std::string outside = fixture + "linktree\\outside\\";
    // The attributes are those of the link itself, not of the folder it leads to. The checks below
    // make sure that the fixture really holds a link; with a plain folder the test would prove
    // nothing.
    DWORD link = GetFileAttributesW(bv::Widen(tree + "link").c_str());
    ASSERT_NE(link, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);

    bool gone = bv::DeleteFolderTree(tree, {}).gone;
    // The decisive check: a delete that went through the link would have emptied the outside
    // folder. The two checks after it show that the ordinary contents of the tree were still
    // removed.
    EXPECT_EQ(ReadFileBytes(outside + "keep.txt"), "keep\n");
    EXPECT_FALSE(PathExists(tree + "plain.txt"));
    EXPECT_FALSE(PathExists(tree + "sub"));
    // Windows removes the link itself. Wine 8 cannot remove a link to a folder that holds
    // files (it would remove the folder pointed to); the tree is then reported as not gone.
    EXPECT_EQ(gone, !PathExists(tree));
}

TEST(DeleteFolderTree, TheRootOfADriveIsNeverTouched) {
    const std::string fixture = FixtureFolder();
    if (fixture.empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    ASSERT_TRUE(IsFolder("R:\\")) << "drive R: of the fixture";
    WriteFileBytes("R:\\keep.txt", "keep");
    // Both ways of deleting are tried, since the recycle bin and the deletion for good must each
    // refuse a root.
    for (bool recycle : {false, true}) {
        RecyclePreference preference(recycle);
        // Each spelling leads to the same root: "R:\sub\..\" goes down one level and back up. A
        // check of the text for "R:\" alone would let most of these through.
        for (const char* root : {"R:\\", "R:", "R:\\.\\", "R:\\sub\\..\\", "R:/sub/../", "\\\\?\\R:\\sub\\..\\"})
            EXPECT_FALSE(bv::DeleteFolderTree(root, {}).gone) << root;
        // Read through the fixture's own folder that stands behind R:, so the check does not
        // depend on the drive under test.
        EXPECT_EQ(ReadFileBytes(fixture + "drive\\keep.txt"), "keep");
    }
}

TEST(IsVolumeRoot, DrivesSharesAndMountedVolumes) {
    ScratchFolder folder;
    // For a share, the root is server and share together: "\\server\share" counts, and one folder
    // further down does not. The "\\?\" forms follow the same rule, and the last case goes up and
    // down again, ending in a folder that is not a root.
    const std::pair<std::string, bool> cases[] = {
        {"C:\\", true},          {"c:", true},
        {"C:/", true},           {"\\\\server\\share", true},
        {"\\\\server\\share\\", true}, {"\\\\?\\C:\\", true},
        {"\\\\?\\UNC\\server\\share\\", true}, {"\\\\server\\share\\folder\\", false},
        {"C:\\users\\", false},  {"C:\\users", false},
        {folder.path(), false},  {"Z:\\tmp", false},
        // The root in other spellings.
        {"C:\\.\\", true},     {"C:\\users\\..\\", true},
        {"C:/users/../", true},  {"\\\\?\\C:\\users\\..\\", true},
        {"C:\\users\\..\\windows", false},
    };
    for (const auto& [path, root] : cases) EXPECT_EQ(bv::IsVolumeRoot(path), root) << path;
    if (!FixtureFolder().empty()) {
        // R: is a mapped drive, so its top is a root although a plain folder stands behind it; one
        // level down is not.
        EXPECT_TRUE(bv::IsVolumeRoot("R:\\"));
        EXPECT_FALSE(bv::IsVolumeRoot("R:\\sub\\"));
    }
}

}  // namespace
