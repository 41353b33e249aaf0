// The Options tab's incremental and encryption groups in the settings file, through real main
// windows: a first start, an older file, a round trip, and a password that is only ever sealed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/file_io.h"
#include "engine/remembered_password.h"
#include "engine/tests/scratch_folder.h"
#include "shell/encryption_options.h"
#include "shell/incremental_options.h"
#include "shell/resource.h"
#include "shell/settings_store.h"
#include "shell/tests/window_test_support.h"
#include "win/text.h"

namespace bv::test {
namespace {

// Both option groups and the settings are registered before ShowAtStart, so their start steps are
// in place when it runs. Null means no window could be made, and callers assert on that.
MainWindow* StartWith(const std::string& path) {
    MainWindow* form = NewMainWindow();
    if (!form) return nullptr;
    RegisterIncrementalOptions(*form);
    RegisterEncryptionOptions(*form);
    RegisterSettings(*form, path);
    form->ShowAtStart();
    return form;
}

// WM_CLOSE is sent, not posted, so the closing work is finished on return and the tests can read
// the settings file at once. The quit message is then removed, or it would end message loops of
// the next window in the same process.
void CloseWindow(MainWindow* form) {
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

std::string FileBytes(const std::string& path) { return ReadWholeFile(path).value_or(std::string()); }

// The value of `key` in the file's [Main] section, as written.
std::string ValueIn(const std::string& file, const std::string& key) {
    // The leading newline keeps a key from matching the tail of a longer one. The added 2 skips
    // that newline and the equals sign: "ProtectedPassword" has 17 characters, so a match at 10
    // puts the value at 29. A missing key and an empty value both give an empty string.
    const std::size_t at = file.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 2;
    return file.substr(start, file.find_first_of("\r\n", start) - start);
}

TEST(BackupChoicesWindow, AFirstStartMakesIncrementalSetsAnOlderFileFullOnes) {
    ScratchFolder folder("bv choices");
    // This file does not exist yet, which is what makes it a first start.
    const std::string fresh = folder.path() + "neuf.ini";
    MainWindow* first = StartWith(fresh);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Checked(IDC_cbIncremental));
    EXPECT_TRUE(IsWindowEnabled(first->Item(IDC_seFullEvery)));
    EXPECT_EQ(first->Text(IDC_seFullEvery), "7");
    EXPECT_FALSE(first->Checked(IDC_cbEncrypt));
    EXPECT_FALSE(IsWindowEnabled(first->Item(IDC_ePassword)));
    CloseWindow(first);

    const std::string older = folder.path() + "ancien.ini";
    // The file exists but has no incremental key, so the box must start unticked instead of taking
    // the first-start default.
    WriteFileBytes(older, "[Main]\r\neNameForSave.Text=Soir\r\n");
    MainWindow* second = StartWith(older);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->Checked(IDC_cbIncremental));
    EXPECT_FALSE(IsWindowEnabled(second->Item(IDC_seFullEvery)));
    CloseWindow(second);
    // Closing writes the choice out, so from then on the file states it explicitly.
    EXPECT_EQ(ValueIn(FileBytes(older), "cbIncremental.Checked"), "FALSE");
}

TEST(BackupChoicesWindow, WhatOneRunStoresTheNextRunGetsBack) {
    ScratchFolder folder("bv choices");
    const std::string path = folder.path() + "Brimvault.ini";
    MainWindow* first = StartWith(path);
    ASSERT_NE(first, nullptr);
    // Both values go through the file because the defaults differ: ticked on a first start,
    // unticked for a file without the key. A value that was never stored could pass one of the two
    // checks, but not both. Likewise 12 differs from the default 7.
    first->SetChecked(IDC_cbIncremental, false);
    first->SetText(IDC_seFullEvery, "12");
    CloseWindow(first);
    MainWindow* second = StartWith(path);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->Checked(IDC_cbIncremental));
    EXPECT_EQ(second->Text(IDC_seFullEvery), "12");
    second->SetChecked(IDC_cbIncremental, true);
    CloseWindow(second);
    MainWindow* third = StartWith(path);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->Checked(IDC_cbIncremental));
    CloseWindow(third);
}

TEST(BackupChoicesWindow, TheRememberedPasswordIsKeptSealedAndNeverShown) {
    ScratchFolder folder("bv choices");
    const std::string path = folder.path() + "Brimvault.ini";
    const std::string password = "Cheval agrafe 7!";
    MainWindow* first = StartWith(path);
    ASSERT_NE(first, nullptr);
    first->SetChecked(IDC_cbEncrypt, true);
    first->SetChecked(IDC_cbRememberPassword, true);
    first->SetText(IDC_ePassword, password);
    first->SetText(IDC_ePasswordAgain, password);
    CloseWindow(first);
    std::string file = FileBytes(path);
    // Only the first word is searched for, so a partly readable password would be noticed too. The
    // file's text is printed if that happens.
    EXPECT_EQ(file.find("Cheval"), std::string::npos) << file;
    EXPECT_EQ(ValueIn(file, "cbEncrypt.Checked"), "TRUE");
    EXPECT_EQ(ValueIn(file, "cbRememberPassword.Checked"), "TRUE");
    const std::string sealed = ValueIn(file, "ProtectedPassword");
    // A value that cannot be unsealed becomes an empty string here and fails the comparison.
    EXPECT_EQ(UnprotectPassword(sealed).value_or(""), password);

    // The boxes stay empty; the remembered password stays as it was, and is what a backup takes.
    MainWindow* second = StartWith(path);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Checked(IDC_cbEncrypt));
    EXPECT_TRUE(IsWindowEnabled(second->Item(IDC_ePassword)));
    EXPECT_EQ(second->Text(IDC_ePassword), "");
    std::string forBackup;
    ASSERT_TRUE(BackupPasswordFromWindow(*second, forBackup));
    EXPECT_EQ(forBackup, password);
    CloseWindow(second);
    // Closing with empty password boxes must not overwrite the stored value, so the sealed text
    // has to be identical to the earlier one.
    EXPECT_EQ(ValueIn(FileBytes(path), "ProtectedPassword"), sealed);

    // Two different passwords typed: said, not remembered, the old one kept; no backup runs.
    MainWindow* third = StartWith(path);
    ASSERT_NE(third, nullptr);
    third->SetText(IDC_ePassword, "un");
    third->SetText(IDC_ePasswordAgain, "deux");
    {
        // The recorder has to outlive both calls: the first message comes from asking for the
        // backup password, the second from closing the window, which tries to store it.
        MessageBoxes boxes;
        EXPECT_FALSE(BackupPasswordFromWindow(*third, forBackup));
        CloseWindow(third);
        const std::vector<ShownBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, "Chiffrement : les deux mots de passe tapés ne sont pas les mêmes. Rien n'a été lancé.");
        EXPECT_EQ(shown[1].text,
                  "Chiffrement : les deux mots de passe tapés ne sont pas les mêmes, ils n'ont pas été mémorisés.");
    }
    EXPECT_EQ(ValueIn(FileBytes(path), "ProtectedPassword"), sealed);

    // "Remember" unticked: the sealed password goes.
    MainWindow* fourth = StartWith(path);
    ASSERT_NE(fourth, nullptr);
    fourth->SetChecked(IDC_cbRememberPassword, false);
    CloseWindow(fourth);
    // This holds whether the key was removed or left with an empty value, since the helper gives
    // the same result for both.
    EXPECT_EQ(ValueIn(FileBytes(path), "ProtectedPassword"), "");
}

// A fresh file leaves encryption unticked, so the two differing passwords must be ignored and
// raise no refusal.
TEST(BackupChoicesWindow, EncryptionOffNeedsNoPassword) {
    ScratchFolder folder("bv choices");
    MainWindow* form = StartWith(folder.path() + "Brimvault.ini");
    ASSERT_NE(form, nullptr);
    form->SetText(IDC_ePassword, "un");
    form->SetText(IDC_ePasswordAgain, "deux");
    // Starts out non-empty, so the empty result shows that the function cleared it.
    std::string password = "x";
    EXPECT_TRUE(BackupPasswordFromWindow(*form, password));
    EXPECT_EQ(password, "");
    CloseWindow(form);
}

}  // namespace
}  // namespace bv::test
