/*
 * Checks the version text read from the running program's resources, the label built from it, and
 * the manifest's agreement with it. The label and the resource are tested apart, so a failure
 * shows whether splitting or reading broke. The last test gives the reader a plain file with no
 * version block and expects an exception with a fixed message.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <stdexcept>
#include <string>

#include "shell/program_version.h"
#include "win/text.h"

namespace {

TEST(ProgramVersion, LabelSplitsAtTheLastDot) {
    struct Case { const char* version; const char* label; };
    for (Case c : {Case{"1.0.1.21", "Version 1.0.1 Build: 21"}, Case{"1.0.1.22", "Version 1.0.1 Build: 22"},
                   Case{"10.20.30.400", "Version 10.20.30 Build: 400"}})
        EXPECT_EQ(bv::VersionLabel(c.version), c.label);
}

TEST(ProgramVersion, ReadsTheVersionResourceOfTheRunningFile) {
    // This test program carries the same resources as Brimvault.exe.
    EXPECT_EQ(bv::ProgramVersion(), "1.0.1.21");
    EXPECT_EQ(bv::ProgramVersionLabel(), "Version 1.0.1 Build: 21");
}

// The manifest and the version block come from the same build settings.
TEST(ProgramVersion, TheManifestNamesTheSameVersion) {
    // A null module means the running executable.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // Resource data has no terminating zero, so its length has to come from SizeofResource.
    std::string manifest(data, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("name=\"Brimvault\" version=\"" + bv::ProgramVersion() + "\""), std::string::npos)
        << manifest;
}

TEST(ProgramVersion, FileWithoutVersionResourceFails) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"bv_no_version.bin";
    { std::ofstream(bv::Narrow(path)) << "no version here"; }
    try {
        bv::FileVersionText(path);
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // and fails the test too.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Les informations de version de sont pas inclues");
    }
    DeleteFileW(path.c_str());
}

}  // namespace
