// Restoring backup sets under Wine: archives made by the archive engine, keys through reg.exe.
#include "engine/backup_restore.h"
#include "engine/backup_sets.h"
#include "engine/engine_callbacks.h"
#include "engine/recycle_bin.h"
#include "engine/registry_tool.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/restore_support.h"
#include "engine/tests/scratch_folder.h"
#include "engine/tests/test_registry.h"
#include "win/text.h"
#include "zip/tests/zip_builder.h"
#include "zip/zip_engine.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace bv::test;

const std::string kFinalMessage = R"(Restoration terminé en \d\d H \d\d Min \d\d Sec)";

std::string ExtractErrors(const std::string& archive) {
    return "Il y a eu une ou plusieurs erreur lors de la\r\ndécompression de \"" + archive + "\"";
}

// A backup folder with one set "S-1": folder archives S-1<i>.zip, key exports S-1<j>.reg.
class BackupSet {
public:
    std::string Folder() const { return set_.path(); }
    std::string Archive(int i) const { return Folder() + "S-1" + std::to_string(i) + ".zip"; }
    std::string ExportBase(int j) const { return Folder() + "S-1" + std::to_string(j); }

    // Archives `source` with the archive engine as folder number i.
    void AddFolder(int i, const std::string& source) {
        auto result = bv::zip::AddFolder(source, Archive(i), 6, "Créé avec Brimvault");
        ASSERT_TRUE(result.ok) << result.error;
    }
    void AddRawArchive(int i, const std::string& bytes) { WriteFileBytes(Archive(i), bytes); }
    void AddKey(int j, const std::string& keyPath) { ASSERT_EQ(bv::ExportKey(keyPath, ExportBase(j) + ".reg"), 0); }

    // Writes the index file and makes the set the only entry of the found-index list.
    void Index(const std::vector<std::string>& dirs, const std::vector<std::string>& keys) {
        WriteIndexFile(Folder() + "S-1.ini", dirs, keys);
        bv::FoundIndexList() = {"S-1.ini"};
    }

private:
    ScratchFolder set_{"bv restore set"};
};

// A source folder with a.txt and sub\b.txt, and a destination that already holds an older
// a.txt and a file of its own.
struct Folders {
    ScratchFolder source{"bv restore source"};
    ScratchFolder place{"bv restore destination"};
    std::string destination;
    Folders() {
        WriteFileBytes(source.path() + "a.txt", "new a");
        CreateDirectoryW(bv::Widen(source.path() + "sub").c_str(), nullptr);
        WriteFileBytes(source.path() + "sub\\b.txt", "new b");
        destination = place.path() + "target\\";
        CreateDirectoryW(bv::Widen(destination).c_str(), nullptr);
        WriteFileBytes(destination + "a.txt", "old a");
        WriteFileBytes(destination + "own.txt", "own");
    }
};

class Restore : public ::testing::Test {
protected:
    void SetUp() override { bv::SetUseRecycleBin(false); }
    void TearDown() override {
        bv::SetUseRecycleBin(true);
        bv::SetRestoreOptions(false, false, false, false);
        bv::SetExtractSkippedHandler(nullptr);
    }
    // Runs the restore of the set with the options, answering every box with OK.
    std::vector<SeenBox> Run(const BackupSet& set, bool cleanFolders, bool overwriteFiles, bool cleanKeys,
                             bool overwriteKeys) {
        bv::SetRestoreOptions(cleanFolders, overwriteFiles, cleanKeys, overwriteKeys);
        BoxAnswerer boxes(IDOK);
        bv::RestoreBackup(0, set.Folder());
        Sleep(50);
        return boxes.Seen();
    }
    StatusLog status;
};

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
    const Case cases[] = {
        {false, false, "old a", true},
        {false, true, "new a", true},
        {true, false, "new a", false},
        {true, true, "new a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clean " << c.clean << " overwrite " << c.overwrite);
        Folders folders;
        BackupSet set;
        set.AddFolder(0, folders.source.path());
        set.Index({"S-10=" + folders.destination}, {});
        auto boxes = Run(set, c.clean, c.overwrite, false, false);
        ASSERT_EQ(boxes.size(), 1u) << boxes[0].text;
        EXPECT_TRUE(EndsWithFinalMessage(boxes)) << boxes[0].text;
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
    bv::SetUseRecycleBin(true);
    // The emptied folder goes to the trash under its own name.
    const std::string trashed = TrashFilesFolder() + "target\\own.txt";
    RemoveTree(TrashFilesFolder() + "target");
    auto boxes = Run(set, true, false, false, false);
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_FALSE(PathExists(folders.destination + "own.txt"));
    EXPECT_EQ(ReadFileBytes(folders.destination + "a.txt"), "new a");
    EXPECT_EQ(ReadFileBytes(trashed), "own");
    RemoveTree(TrashFilesFolder() + "target");
    DeleteFileW(bv::Widen(TrashFilesFolder() + "..\\info\\target.trashinfo").c_str());
}

TEST_F(Restore, NothingExtractedIsReportedButTheRestoreGoesOn) {
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    // Every file of the archive already there, overwrite off: nothing comes out.
    CreateDirectoryW(bv::Widen(folders.destination + "sub").c_str(), nullptr);
    WriteFileBytes(folders.destination + "sub\\b.txt", "old b");
    const std::string missingDestination = folders.place.path() + "made\\deeper\\";
    set.Index({"S-10=" + folders.destination, "S-11=" + missingDestination, "S-12="}, {});
    auto boxes = Run(set, false, false, false, false);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Attention");
    EXPECT_EQ(boxes[0].text, ExtractErrors(set.Archive(0)));
    // A missing archive: the destination is made all the same, then the archive is named.
    EXPECT_EQ(boxes[1].text, ExtractErrors(set.Archive(1)));
    EXPECT_TRUE(IsFolder(missingDestination));
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_EQ(ReadFileBytes(folders.destination + "sub\\b.txt"), "old b");
}

TEST_F(Restore, EntriesOutsideTheDestinationOrDamagedAreRefusedAndReported) {
    ScratchFolder place{"bv restore unsafe"};
    const std::string destination = place.path() + "inside\\";
    std::string damaged = bv::zip::test::BuildStoredArchive({{"good.txt", "good"}, {"bad.txt", "checked bytes"}});
    damaged[damaged.find("checked bytes")] = 'C';
    BackupSet set;
    set.AddRawArchive(0, bv::zip::test::BuildStoredArchive(
                             {{"../evil.txt", "evil"}, {"..\\evil2.txt", "evil"}, {"good.txt", "good"}}));
    set.AddRawArchive(1, damaged);
    set.Index({"S-10=" + destination, "S-11=" + place.path() + "second\\"}, {});
    auto boxes = Run(set, false, true, false, false);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, ExtractErrors(set.Archive(0)));
    EXPECT_EQ(boxes[1].text, ExtractErrors(set.Archive(1)));
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    EXPECT_EQ(ReadFileBytes(destination + "good.txt"), "good");
    EXPECT_FALSE(PathExists(place.path() + "evil.txt"));
    EXPECT_FALSE(PathExists(place.path() + "evil2.txt"));
    EXPECT_EQ(ReadFileBytes(place.path() + "second\\good.txt"), "good");
    EXPECT_FALSE(PathExists(place.path() + "second\\bad.txt"));
}

TEST_F(Restore, TheRootOfADriveIsNeverEmptied) {
    const std::string fixture = FixtureFolder();
    if (fixture.empty()) GTEST_SKIP() << "needs restore_fixture.sh";
    ASSERT_TRUE(IsFolder("R:\\"));
    Folders folders;
    BackupSet set;
    set.AddFolder(0, folders.source.path());
    set.Index({"S-10=R:\\"}, {});
    WriteFileBytes("R:\\keep.txt", "keep");
    DeleteFileW(L"R:\\a.txt");
    for (bool recycle : {false, true}) {
        bv::SetUseRecycleBin(recycle);
        auto boxes = Run(set, true, true, false, false);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "Erreur");
        EXPECT_EQ(boxes[0].text, "Impossible de créer le dossier \"R:\\\"\r\npour restaurer le zip \"" + set.Archive(0) + "\"");
        EXPECT_TRUE(EndsWithFinalMessage(boxes));
        EXPECT_EQ(ReadFileBytes(fixture + "drive\\keep.txt"), "keep");
        EXPECT_FALSE(PathExists("R:\\a.txt"));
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
    std::vector<std::string> skipped;
    bv::SetExtractSkippedHandler([&](const std::string& name) { skipped.push_back(name); });
    HANDLE locked = CreateFileW(bv::Widen(folders.destination + "a.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    auto boxes = Run(set, false, true, false, false);
    CloseHandle(locked);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("a.txt"), std::string::npos) << skipped[0];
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
        auto saved = Snapshot(key.subKey());
        SetString(key.subKey(), L"v", L"changed");
        SetString(key.subKey(), L"extra", L"x");
        set.Index({}, {"S-10=" + key.path()});
        auto boxes = Run(set, false, false, c.clean, c.overwrite);
        EXPECT_TRUE(EndsWithFinalMessage(boxes));
        auto after = Snapshot(key.subKey());
        auto v = after.find(L"\\|v");
        ASSERT_NE(v, after.end());
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(v->second.data.data())), c.value);
        EXPECT_EQ(after.count(L"\\|extra"), c.extraLeft ? 1u : 0u);
        if (c.clean) {
            EXPECT_EQ(after, saved);
        }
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
    RegDeleteKeyW(HKEY_CURRENT_USER, key.subKey().c_str());
    ASSERT_FALSE(KeyExists(key.subKey()));
    set.Index({}, {"S-11=HKCU\\Software\\x", "S-10=" + key.path(), "S-12="});
    auto boxes = Run(set, false, false, false, false);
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
    WriteFileBytes(set.Folder() + "S-1.ini", "[Keys]\r\nS-10=" + key.path() + "\r\n\r\n[Dirs]\r\nS-10=" +
                                                 folders.destination + "\r\n\r\n[General]\r\nName=S\r\nDate=d\r\n");
    bv::FoundIndexList() = {"S-1.ini"};
    auto boxes = Run(set, false, true, false, true);
    EXPECT_TRUE(EndsWithFinalMessage(boxes));
    auto lines = status.lines();
    auto folder = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Restoration dossier: ", 0) == 0; });
    auto keyLine = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Restoration clef: ", 0) == 0; });
    ASSERT_NE(folder, lines.end());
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
    for (auto* key : {&first, &second}) {
        RegDeleteTreeW(HKEY_CURRENT_USER, key->subKey().c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, key->subKey().c_str());
    }
    set.Index({}, {"S-10=" + first.path(), "S-11=" + second.path()});
    // The user cancels while the first key is imported.
    bv::SetEngineCallbacks([](const std::string& text) { if (text.rfind("Restoration clef: ", 0) == 0) bv::RequestCancel(); },
                           [](int, int) {}, [](int, int) {});
    auto boxes = Run(set, false, false, false, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(KeyExists(first.subKey()));
    EXPECT_FALSE(KeyExists(second.subKey()));
    bv::ResetCancel();
}

TEST_F(Restore, MissingOrEmptyIndexAndMissingCallbacks) {
    BackupSet set;
    bv::FoundIndexList() = {"absent.ini"};
    auto boxes = Run(set, false, false, false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Erreur");
    EXPECT_EQ(boxes[0].text, "Ce fichier \"" + set.Folder() + "absent.ini\" est introuvable");

    set.Index({}, {});
    EXPECT_TRUE(Run(set, false, false, false, false).empty());  // nothing to do, nothing said

    bv::FoundIndexList() = {"absent.ini"};
    bv::SetEngineCallbacks(nullptr, nullptr, nullptr);
    EXPECT_TRUE(Run(set, false, false, false, false).empty());
    bv::RestoreBackup(5, set.Folder());
    bv::RestoreBackup(-1, set.Folder());
}

}  // namespace
