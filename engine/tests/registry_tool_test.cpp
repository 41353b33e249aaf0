/*
 * Tests the command lines built for reg.exe, then runs real exports, deletions and imports against
 * the registry. The round trips share one order: snapshot the key, export it to a scratch folder,
 * delete it, import the file and compare. The export has to succeed before the deletion, since the
 * file is then the only source the tree can come back from. Keys under HKEY_CURRENT_USER come from
 * TestKey, while MachineKey makes keys in a chosen 32-bit or 64-bit view.
 */
#include "engine/folders.h"
#include "engine/path_checks.h"
#include "engine/registry_keys.h"
#include "engine/registry_tool.h"
#include "engine/run_and_wait.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/scratch_folder.h"
#include "engine/tests/test_registry.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bv::test::ReadFileBytes;

struct ParameterCase {
    std::string built;
    std::string expected;
};

TEST(RegistryToolCommands, AreBuiltWithQuotedPaths) {
    const ParameterCase cases[] = {
        {bv::ExportParameters(R"(HKEY_CURRENT_USER\Software\Vendor Name)", R"(C:\Back ups\Save 1.reg)"),
         R"(EXPORT "HKEY_CURRENT_USER\Software\Vendor Name" "C:\Back ups\Save 1.reg")"},
        {bv::ExportParameters(R"(HKEY_CURRENT_USER\)", R"(C:\b\k.reg)"),
         R"(EXPORT "HKEY_CURRENT_USER\\" "C:\b\k.reg")"},
        {bv::ExportParameters(R"(HKEY_CURRENT_USER\a"b)", R"(C:\b\k.reg)"),
         R"(EXPORT "HKEY_CURRENT_USER\a\"b" "C:\b\k.reg")"},
        {bv::DeleteParameters(R"(HKEY_CURRENT_USER\Software\Vendor Name)"),
         R"(delete "HKEY_CURRENT_USER\Software\Vendor Name" /f)"},
        {bv::DeleteParameters(R"(HKEY_CURRENT_USER\x\)"), R"(delete "HKEY_CURRENT_USER\x\\" /f)"},
        {bv::ImportParameters(R"(C:\Back ups\Save 1.reg)"), R"(IMPORT "C:\Back ups\Save 1.reg")"},
    };
    for (const ParameterCase& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(RegistryToolCommands, ToolComesFromTheSystemFolderOnTheSixtyFourBitView) {
    bv::RegistryToolHost host = bv::CurrentRegistryToolHost();
    EXPECT_EQ(host.systemFolder, bv::GetSystemFolder());
    EXPECT_EQ(host.program64, sizeof(void*) == 8);
    EXPECT_FALSE(host.wow64);  // a 64-bit program under Wine; a 32-bit one cannot run here

    bv::ToolCommand command = bv::RegistryToolFor(bv::ImportParameters(R"(C:\b\k.reg)"));
    // A full path, so the search order for programs has no say in which reg.exe runs.
    EXPECT_EQ(command.program, bv::GetSystemFolder() + "reg.exe");
    EXPECT_TRUE(bv::FileExists(command.program));
    // The view switch is added by RegistryToolFor: ImportParameters alone ends at the closing
    // quote, as the table above shows.
    EXPECT_EQ(command.parameters, R"(IMPORT "C:\b\k.reg" /reg:64)");
}

// A key of HKEY_LOCAL_MACHINE\SOFTWARE, which has a 32-bit twin under WOW6432Node.
class MachineKey {
public:
    // Removing first clears what an interrupted run may have left, which would make ExistsIn true
    // too early.
    explicit MachineKey(const wchar_t* name) : subKey_(std::wstring(L"SOFTWARE\\") + name) { Remove(); }
    ~MachineKey() { Remove(); }
    // A copy's destructor would remove the key while the first object still relies on it.
    MachineKey(const MachineKey&) = delete;
    MachineKey& operator=(const MachineKey&) = delete;

    // The view flag decides which twin is made; without one, Windows would take the view of the
    // program's own bitness.
    bool Make(REGSAM view) const {
        bv::UniqueHkey key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                            key.put(), nullptr) != ERROR_SUCCESS)
            return false;
        DWORD one = 1;
        return RegSetValueExW(key.get(), L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) ==
               ERROR_SUCCESS;
    }
    bool ExistsIn(REGSAM view) const {
        bv::UniqueHkey key;
        return RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey_.c_str(), 0, KEY_READ | view, key.put()) == ERROR_SUCCESS;
    }
    // Names no view, so both twins have the same path and the code under test must choose between
    // them.
    std::string path() const { return "HKEY_LOCAL_MACHINE\\" + bv::Narrow(subKey_); }

private:
    void Remove() const {
        // Results are ignored because a missing key is the normal case. RegDeleteKeyExW refuses a
        // key that has sub-keys, so tests must not add any below this one.
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, subKey_.c_str(), view, 0);
    }
    std::wstring subKey_;
};

TEST(RegistryTool, WorksOnTheSixtyFourBitView) {
    MachineKey key(L"BrimvaultTest vue 64");
    ASSERT_TRUE(key.Make(KEY_WOW64_64KEY));
    // Shows that the views are separate here; otherwise the last check of this test would mean
    // nothing.
    ASSERT_FALSE(key.ExistsIn(KEY_WOW64_32KEY));
    EXPECT_TRUE(bv::CheckKeyExists(key.path(), false));

    bv::test::ScratchFolder folder;
    std::string regFile = folder.path() + "k.reg";
    ASSERT_EQ(bv::ExportKey(key.path(), regFile), 0);
    ASSERT_EQ(bv::DeleteKey(key.path()), 0);
    EXPECT_FALSE(key.ExistsIn(KEY_WOW64_64KEY));
    ASSERT_EQ(bv::ImportKeyFile(regFile), 0);
    EXPECT_TRUE(key.ExistsIn(KEY_WOW64_64KEY));
    // An import into the wrong view would have made the 32-bit twin instead.
    EXPECT_FALSE(key.ExistsIn(KEY_WOW64_32KEY));
}

TEST(RegistryKeys, AKeyOnlyInTheThirtyTwoBitViewDoesNotExist) {
    MachineKey key(L"BrimvaultTest vue 32");
    ASSERT_TRUE(key.Make(KEY_WOW64_32KEY));
    EXPECT_FALSE(bv::CheckKeyExists(key.path(), false));
}

// A small tree with the common value kinds, names with blanks and accents, and a sub-key.
void FillTree(const std::wstring& root) {
    using namespace bv::test;
    // An empty name stands for the key's default value.
    SetString(root, L"", L"valeur par défaut");
    // The quotes and the final backslash both need escaping in the text of a .reg file.
    SetString(root, L"Nom avec blancs", L"Clé été \"cité\" C:\\dossier\\");
    SetDword(root, L"Compteur", 0xDEADBEEF);
    const unsigned char bytes[] = {0, 1, 2, 0xFE, 0xFF, '\\', '"'};
    SetValue(root, L"Binaire", REG_BINARY, bytes, sizeof bytes);
    // The literal adds its own terminator and sizeof counts it, so the data ends with three null
    // characters.
    const wchar_t multi[] = L"un\0deux trois\0\0";
    SetValue(root, L"Liste", REG_MULTI_SZ, multi, sizeof multi);
    SetString(root, L"Chemin", L"%SystemRoot%\\x", REG_EXPAND_SZ);
    // Eight different bytes, so a wrong byte order would show in the comparison.
    unsigned long long big = 0x0123456789ABCDEFull;
    SetValue(root, L"Grand", REG_QWORD, &big, sizeof big);
    SetString(root + L"\\Sous clé\\Plus bas", L"x", L"y");
    SetDword(root + L"\\Vide", L"zéro", 0);
}

bool LooksLikeRegExport(const std::string& bytes, const std::string& keyPath) {
    // The file is UTF-16 and wchar_t has two bytes on Windows, hence the halved size; an odd last
    // byte is dropped.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    // The size is tested before the two byte-order mark bytes are read. That mark is character 0
    // of the text, so the header line must start at 1.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE &&
           text.find(L"Windows Registry Editor Version 5.00") == 1 &&
           text.find(L"[" + bv::Widen(keyPath) + L"]") != std::wstring::npos;
}

TEST(RegistryTool, ExportDeleteImportGivesTheSameTree) {
    bv::test::TestKey key(" round trip");  // the key path holds blanks
    FillTree(key.subKey());
    auto before = bv::test::Snapshot(key.subKey());
    // Four keys, counting the root and the empty "Sous clé", plus nine values, seven of them on
    // the root.
    ASSERT_EQ(before.size(), 13u);

    bv::test::ScratchFolder folder("bv engine clé");
    std::string regFile = folder.path() + "Sauvegarde 1.reg";
    bv::test::BoxAnswerer answerer;
    ASSERT_EQ(bv::ExportKey(key.path(), regFile), 0);
    EXPECT_TRUE(LooksLikeRegExport(ReadFileBytes(regFile), key.path()));

    // An import merges into a key that is still there, so only a deletion first proves that the
    // tree comes from the file.
    ASSERT_EQ(bv::DeleteKey(key.path()), 0);
    EXPECT_FALSE(bv::CheckKeyExists(key.path(), false));

    ASSERT_EQ(bv::ImportKeyFile(regFile), 0);
    EXPECT_EQ(bv::test::Snapshot(key.subKey()), before);
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(RegistryTool, ExportReplacesAnExistingFileInsteadOfWaitingForAnAnswer) {
    bv::test::TestKey key(" replace");
    bv::test::SetDword(key.subKey(), L"v", 1);
    bv::test::ScratchFolder folder;
    std::string regFile = folder.path() + "k.reg";
    // reg.exe asks before it overwrites a file, and nobody would answer here.
    bv::test::WriteFileBytes(regFile, "old content");
    ASSERT_EQ(bv::ExportKey(key.path(), regFile), 0);
    EXPECT_TRUE(LooksLikeRegExport(ReadFileBytes(regFile), key.path()));
}

TEST(RegistryTool, ExportIsNotRunWhenTheOldFileCannotBeRemoved) {
    bv::test::TestKey key(" locked");
    bv::test::ScratchFolder folder;
    std::string regFile = folder.path() + "k.reg";
    bv::test::WriteFileBytes(regFile, "old content");
    // Shared for reading only: without FILE_SHARE_DELETE, the file cannot be deleted while this
    // handle is open.
    bv::UniqueFile open(CreateFileW(bv::Widen(regFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open);
    EXPECT_EQ(bv::ExportKey(key.path(), regFile), bv::kRunFailed);
    open.reset();
    EXPECT_EQ(ReadFileBytes(regFile), "old content");
}

TEST(RegistryTool, KeyPathEndingWithASeparatorReachesTheTool) {
    bv::test::TestKey key(" trailing");
    bv::test::SetDword(key.subKey() + L"\\enfant", L"v", 7);
    auto before = bv::test::Snapshot(key.subKey());
    bv::test::ScratchFolder folder;
    std::string regFile = folder.path() + "k.reg";
    ASSERT_EQ(bv::ExportKey(key.path() + "\\", regFile), 0);
    // The sub-key's header is looked for, which also shows that the export went below the key
    // named.
    EXPECT_TRUE(LooksLikeRegExport(ReadFileBytes(regFile), key.path() + "\\enfant"));
    ASSERT_EQ(bv::DeleteKey(key.path() + "\\"), 0);
    EXPECT_FALSE(bv::test::KeyExists(key.subKey()));
    ASSERT_EQ(bv::ImportKeyFile(regFile), 0);
    EXPECT_EQ(bv::test::Snapshot(key.subKey()), before);
}

TEST(RegistryTool, KeyNameWithADoubleQuoteReachesTheTool) {
    bv::test::TestKey key(" quote");
    std::wstring quoted = key.subKey() + L"\\dit \"bonjour\"";
    bv::test::SetString(quoted, L"v", L"w");
    // Taken from the parent, so the comparison at the end covers more than the quoted key.
    auto before = bv::test::Snapshot(key.subKey());
    std::string quotedPath = key.path() + "\\dit \"bonjour\"";
    ASSERT_TRUE(bv::CheckKeyExists(quotedPath, false));

    bv::test::ScratchFolder folder;
    std::string regFile = folder.path() + "k.reg";
    ASSERT_EQ(bv::ExportKey(quotedPath, regFile), 0);
    // Key headers in a .reg file hold quotes unescaped, so the path is searched for as it stands.
    EXPECT_TRUE(LooksLikeRegExport(ReadFileBytes(regFile), quotedPath));
    ASSERT_EQ(bv::DeleteKey(quotedPath), 0);
    EXPECT_FALSE(bv::test::KeyExists(quoted));
    EXPECT_TRUE(bv::test::KeyExists(key.subKey()));  // only the quoted key went
    ASSERT_EQ(bv::ImportKeyFile(regFile), 0);
    EXPECT_EQ(bv::test::Snapshot(key.subKey()), before);
}

TEST(RegistryTool, FailuresGiveANonZeroCodeAndNoMessage) {
    bv::test::ScratchFolder folder;
    bv::test::BoxAnswerer answerer;
    std::string absentKey = R"(HKEY_CURRENT_USER\Software\BrimvaultTest never made)";
    EXPECT_NE(bv::ExportKey(absentKey, folder.path() + "k.reg"), 0);
    // A failed export must not leave a file that could pass for a backup.
    EXPECT_FALSE(bv::FileExists(folder.path() + "k.reg"));
    EXPECT_NE(bv::DeleteKey(absentKey), 0);
    EXPECT_NE(bv::ImportKeyFile(folder.path() + "absent.reg"), 0);
    EXPECT_TRUE(answerer.Seen().empty());
}

}  // namespace
