// A backup run through the real engine, registry and reg.exe of Wine, with its boxes answered.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "base/ini_document.h"
#include "engine/create_backup.h"
#include "shell/backup_tab.h"
#include "engine/engine_callbacks.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/scratch_folder.h"
#include "engine/tests/test_registry.h"
#include "win/text.h"

namespace {

using bv::test::BoxAnswerer;
using bv::test::ScratchFolder;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(bv::Widen(folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(bv::Narrow(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

bool Exists(const std::string& path) { return GetFileAttributesW(bv::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFile(const std::string& path, const std::string& bytes) { bv::test::WriteFileBytes(path, bytes); }

class CreateBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        statuses.clear();
        bv::SetEngineCallbacks([this](const std::string& text) { statuses.push_back(text); onStatus(text); },
                               [](int, int) {}, [](int, int) {});
    }
    bv::BackupRequest Request(std::vector<std::string> folders, std::vector<std::string> keys) {
        bv::BackupRequest request;
        request.name = "Test";
        request.destination = work.path() + "dest";  // no separator: the run adds one
        request.folders = std::move(folders);
        request.keys = std::move(keys);
        request.level = 6;
        request.comment = "Créé avec Brimvault";
        request.setFolderLine = [this](size_t i, const std::string& line) { rewritten.emplace_back(i, line); };
        return request;
    }
    std::string Dest() { return work.path() + "dest\\"; }

    ScratchFolder work{"bv backup run"};
    std::vector<std::string> statuses;
    std::vector<std::pair<size_t, std::string>> rewritten;
    std::function<void(const std::string&)> onStatus = [](const std::string&) {};
};

TEST_F(CreateBackupTest, MakesArchivesExportsAndTheIndex) {
    std::string folder = work.path() + "Données été";
    CreateDirectoryW(bv::Widen(folder).c_str(), nullptr);
    CreateDirectoryW(bv::Widen(folder + "\\sous dossier").c_str(), nullptr);
    MakeFile(folder + "\\a.txt", "alpha alpha alpha");
    MakeFile(folder + "\\sous dossier\\b.bin", std::string(5000, 'b'));
    SetFileAttributesW(bv::Widen(folder + "\\a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    bv::test::TestKey key(" with blanks");
    bv::test::SetString(key.subKey(), L"Valeur", L"texte");
    std::string missingKey = "HKEY_CURRENT_USER\\Software\\BrimvaultMissingKey";

    BoxAnswerer answer(IDOK);
    bv::CreateBackup(Request({work.path() + "absent", folder}, {missingKey, key.path()}));
    auto boxes = answer.Seen();

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Erreur");
    EXPECT_EQ(boxes[0].text, "Impossible de sauvegarder la caf de registre \"" + missingKey + "\"");
    EXPECT_EQ(boxes[1].caption, "Information");
    EXPECT_EQ(boxes[1].text.rfind("Sauvegarde terminé en 00 H 00 Min ", 0), 0u) << boxes[1].text;

    ASSERT_EQ(rewritten.size(), 2u);
    EXPECT_EQ(rewritten[1].second, folder + "\\");

    std::vector<std::string> files = FilesIn(Dest());
    ASSERT_EQ(files.size(), 3u);
    std::string ini;
    for (auto& f : files)
        if (f.size() > 4 && f.substr(f.size() - 4) == ".ini") ini = f;
    ASSERT_FALSE(ini.empty());
    std::string stem = ini.substr(0, ini.size() - 4);
    EXPECT_EQ(stem.rfind("Test-", 0), 0u);
    EXPECT_TRUE(Exists(Dest() + stem + "1.zip"));
    EXPECT_FALSE(Exists(Dest() + stem + "0.zip"));
    EXPECT_TRUE(Exists(Dest() + stem + "1.reg"));

    bv::IniDocument index = bv::IniDocument::Open(Dest() + ini);
    EXPECT_EQ(index.SectionNames(), (std::vector<std::string>{"Dirs", "Keys", "General"}));
    EXPECT_EQ(index.Keys("Dirs"), std::vector<std::string>{stem + "1"});
    EXPECT_EQ(index.GetOr("Dirs", stem + "1", ""), folder + "\\");
    EXPECT_EQ(index.Keys("Keys"), std::vector<std::string>{stem + "1"});
    EXPECT_EQ(index.GetOr("Keys", stem + "1", ""), key.path());
    EXPECT_EQ(index.GetOr("General", "Name", ""), "Test");
    EXPECT_FALSE(index.GetOr("General", "Date", "").empty());
}

TEST_F(CreateBackupTest, EmptyFolderIsReportedAndNoIndexWritten) {
    std::string folder = work.path() + "vide\\";
    CreateDirectoryW(bv::Widen(folder).c_str(), nullptr);
    BoxAnswerer answer(IDOK);
    bv::CreateBackup(Request({folder}, {}));
    auto boxes = answer.Seen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Impossible de sauvegarder le dossier \"" + folder + "\"");
    EXPECT_TRUE(FilesIn(Dest()).empty());
}

TEST_F(CreateBackupTest, BothListsEmptyTouchNothing) {
    BoxAnswerer answer(IDOK);
    bv::CreateBackup(Request({}, {}));
    EXPECT_TRUE(answer.Seen().empty());
    EXPECT_FALSE(Exists(Dest()));
    EXPECT_TRUE(statuses.empty());
}

TEST_F(CreateBackupTest, CancelDuringTheSecondFolderLeavesNoFileOfTheRun) {
    std::vector<std::string> folders;
    for (int i = 0; i < 3; ++i) {
        std::string folder = work.path() + "f" + std::to_string(i) + "\\";
        CreateDirectoryW(bv::Widen(folder).c_str(), nullptr);
        MakeFile(folder + "x.txt", std::string(100000, char('a' + i)));
        folders.push_back(folder);
    }
    onStatus = [&](const std::string& text) {
        if (text == "Sauvegarde dossier: " + folders[1]) bv::RequestCancel();
    };
    BoxAnswerer answer(IDOK);
    bv::CreateBackup(Request(folders, {}));
    EXPECT_TRUE(answer.Seen().empty());
    EXPECT_TRUE(FilesIn(Dest()).empty());
    for (auto& s : statuses) EXPECT_NE(s, "Sauvegarde dossier: " + folders[2]);
    bv::ResetCancel();
}

TEST(CompressionLevel, SpinBoxTextGivesALevelFrom0To9) {
    struct Case { const char* text; int level; };
    for (Case c : {Case{"9", 9}, Case{"0", 0}, Case{"5", 5}, Case{"12", 9}, Case{"999", 9}, Case{"-3", 0},
                   Case{"", 0}, Case{"abc", 0}, Case{"4x", 0}})
        EXPECT_EQ(bv::CompressionLevel(c.text), c.level) << c.text;
}

// The file-limit dialog needs 65501 files; the end-to-end backup test makes them natively.

}  // namespace
