/*
 * Checks the folder lookups and the writing of an embedded resource to a file against the real
 * file system. Each test that writes does so in its own scratch folder, and the work folder tests
 * swap TEMP for the length of a scope. Extraction is judged by comparing the bytes on disk with a
 * pattern computed here.
 */
#include "engine/folders.h"
#include "engine/path_checks.h"
#include "engine/resource_file.h"
#include "engine/tests/scratch_folder.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using bv::test::ReadFileBytes;
using bv::test::ScratchFolder;

// The bytes 0 to 255 repeated 16 times, so nulls, line ends and high values would show any text
// conversion. It has to equal the BVTESTDATA resource byte for byte.
std::string Payload() {
    std::string bytes(4096, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i & 0xFF);
    return bytes;
}

// Sets TEMP for one test and puts the old value back.
class TempVariable {
public:
    // A missing value removes the variable, since SetEnvironmentVariableW deletes it when given
    // null. The destructor uses the same form when there was no old value to keep.
    explicit TempVariable(const std::optional<std::string>& value) {
        wchar_t buffer[32768];
        DWORD n = GetEnvironmentVariableW(L"TEMP", buffer, 32768);
        if (n > 0) old_ = bv::Narrow(std::wstring(buffer, n));
        SetEnvironmentVariableW(L"TEMP", value ? bv::Widen(*value).c_str() : nullptr);
    }
    ~TempVariable() { SetEnvironmentVariableW(L"TEMP", old_ ? bv::Widen(*old_).c_str() : nullptr); }

private:
    std::optional<std::string> old_;
};

TEST(Folders, SystemFolderHoldsTheRegistryTool) {
    std::string folder = bv::GetSystemFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(bv::DirectoryExists(folder));
    EXPECT_TRUE(bv::FileExists(folder + "reg.exe"));
}

TEST(Folders, ProgramFolderHoldsThisProgram) {
    std::string folder = bv::GetProgramFolder();
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(bv::FileExists(folder + "engine_files_test.exe"));
}

TEST(Folders, WorkFolderIsTempWhenItExists) {
    ScratchFolder scratch;
    // The scratch path ends with a separator; cutting it shows that GetWorkFolder adds one.
    std::string withoutSeparator = scratch.path().substr(0, scratch.path().size() - 1);
    {
        TempVariable temp(withoutSeparator);
        EXPECT_EQ(bv::GetWorkFolder(), scratch.path());
    }
    {
        TempVariable temp(scratch.path());  // already ending with a separator: not doubled
        EXPECT_EQ(bv::GetWorkFolder(), scratch.path());
    }
}

TEST(Folders, WorkFolderIsTheProgramFolderOtherwise) {
    ScratchFolder scratch;
    const std::optional<std::string> cases[] = {
        scratch.path() + "absent",  // names nothing
        scratch.path() + "file",    // names a file, not a folder
        std::string(),              // empty: not the current drive's root
        std::nullopt,               // not set
    };
    // Must exist before the loop, else the second case would only repeat the first, a path that
    // names nothing.
    bv::test::WriteFileBytes(scratch.path() + "file", "x");
    for (const auto& value : cases) {
        TempVariable temp(value);
        EXPECT_EQ(bv::GetWorkFolder(), bv::GetProgramFolder()) << value.value_or("(unset)");
    }
}

TEST(ExtractResourceToFile, WritesTheWholeResource) {
    ScratchFolder scratch("bv engine clé");
    std::string path = scratch.path() + "données.bin";
    ASSERT_TRUE(bv::ExtractResourceToFile("BVTESTDATA", path));
    EXPECT_EQ(ReadFileBytes(path), Payload());
}

TEST(ExtractResourceToFile, NamesMatchWithoutRegardToCaseAndOldFilesAreReplaced) {
    ScratchFolder scratch;
    std::string path = scratch.path() + "payload.bin";
    // 10000 bytes against 4096: were the old file written over without being cut, 5904 old bytes
    // would remain at the end.
    bv::test::WriteFileBytes(path, std::string(10000, 'x'));  // longer than the resource
    ASSERT_TRUE(bv::ExtractResourceToFile("bvTestData", path));
    EXPECT_EQ(ReadFileBytes(path), Payload());
}

TEST(ExtractResourceToFile, FileInUseGivesFalseAndStaysAsItWas) {
    ScratchFolder scratch;
    std::string path = scratch.path() + "in use.bin";
    bv::test::WriteFileBytes(path, "old");
    // Sharing for reading only makes any attempt to open the file for writing fail while this
    // handle is held.
    bv::UniqueFile open(CreateFileW(bv::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open);
    EXPECT_FALSE(bv::ExtractResourceToFile("BVTESTDATA", path));
    open.reset();
    EXPECT_EQ(ReadFileBytes(path), "old");
}

TEST(ExtractResourceToFile, MissingResourceOrUncreatableFileIsAnError) {
    ScratchFolder scratch;
    EXPECT_THROW(bv::ExtractResourceToFile("DELZIP179", scratch.path() + "x.dll"), std::runtime_error);
    // A resource that is not found must leave no empty file behind.
    EXPECT_FALSE(bv::FileExists(scratch.path() + "x.dll"));
    EXPECT_THROW(bv::ExtractResourceToFile("BVTESTDATA", scratch.path() + "absent folder\\x.bin"),
                 std::runtime_error);
}

}  // namespace
