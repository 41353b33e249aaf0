// Archives in zip's AES format: written by the engine with a password and read back; every
// strength and both versions read; a wrong or missing password; damage in the salt, the data,
// the code and the AES extra field. Natively also against 7-Zip, both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aes_builder.h"
#include "aes_format.h"
#include "only_entry.h"
#include "read_back.h"
#include "test_tree.h"
#include "whole_buffer.h"
#include "zip_engine.h"
#include "zip_format.h"
#include "zip_verify.h"
#ifndef _WIN32
#include "interop.h"
#endif

namespace bv::zip {
namespace {

using namespace test;

// ASCII: 7-Zip refuses other characters in passwords of zip entries.
const char kPassword[] = "Mot de passe 1!";
// Planted in the sample files so that the raw archive can be searched for it. In stored entries a
// skipped encryption would leave these bytes readable as they are.
const std::string kMarker = "MARQUEUR-EN-CLAIR-0123456789";

// Texts that deflate, data that does not, a stored suffix, an empty file, one of several pieces.
std::map<std::string, std::string> SampleTree() {
    std::map<std::string, std::string> files;
    // The marker stands at both ends here, so losing either end in a round trip shows up in the
    // comparison too.
    files["texte.txt"] = kMarker + TextBytes(20000, 1) + kMarker;
    files["sous/bruit.bin"] = RandomBytes(3000, 2) + kMarker;
    files["sous/photo.jpg"] = kMarker + TextBytes(5000, 3);
    // With no content, the entry still carries salt, password check and code, so a wrong password
    // must be noticed for it as for the larger ones.
    files["vide.txt"] = "";
    files["petit.txt"] = "x";
    // That is 307,217 bytes of text, and the file below has 204,805 of noise: neither is a round
    // number, so a reader that drops or pads the last bytes fails the comparison.
    files["grand/journal.log"] = TextBytes(300 * 1024 + 17, 4) + kMarker;
    files["grand/brut.dat"] = RandomBytes(200 * 1024 + 5, 5) + kMarker;
    return files;
}

// The root is made even when the map is empty, so the caller has a folder to hand to AddFolder.
// Files already there under other names stay.
void WriteTree(const ScratchFolder& scratch, const std::string& root, const std::map<std::string, std::string>& files) {
    fs::create_directories(scratch.path(root));
    for (const auto& [name, content] : files) WriteFile(scratch.path(root + "/" + name), content);
}

// Leaves the plain files in "src" and the archive in "set.zip" of the scratch folder; tests rely
// on both names later, to damage the archive or to save the same tree again. Calling it again with
// the same scratch folder writes to the same two places. It returns a value, so it can only use
// EXPECT: gtest's ASSERT macros need a void function, and a failed save therefore does not stop
// the caller.
std::string MakeEncrypted(const ScratchFolder& scratch, const std::map<std::string, std::string>& files, int level = 6) {
    WriteTree(scratch, "src", files);
    std::string archive = scratch.utf8("set.zip");
    AddResult added = AddFolder(scratch.utf8("src"), archive, level, "Créé avec Brimvault", {}, 0, kPassword);
    EXPECT_TRUE(added.ok) << added.error;
    EXPECT_EQ(added.filesAdded, static_cast<int>(files.size()));
    return archive;
}

// Keeps only the entries refused for the given reason. Comparing the length of the result with the
// number of files shows that each was refused, and for that reason rather than another.
std::vector<std::string> Names(const std::vector<ExtractIssue>& issues, ExtractProblem problem) {
    std::vector<std::string> names;
    for (const auto& i : issues)
        if (i.problem == problem) names.push_back(i.name);
    return names;
}

// Saves the same tree at three levels, since level 0 stores the files as they are and would expose
// the marker most plainly. The raw bytes are searched first, then each directory entry is checked,
// the empty file's included.
TEST(ZipAesTest, EveryEntryIsAe2Aes256AndNothingOfTheFilesIsInClear) {
    ScratchFolder scratch;
    for (int level : {0, 6, 9}) {
        SCOPED_TRACE(level);
        std::string archive = MakeEncrypted(scratch, SampleTree(), level);
        std::string bytes = ReadFile(scratch.path("set.zip"));
        EXPECT_EQ(bytes.find(kMarker), std::string::npos);
        EXPECT_EQ(bytes.find("sauvegarde dossier"), std::string::npos);
        Directory directory = ReadBack(archive);
        ASSERT_EQ(directory.entries.size(), SampleTree().size());
        for (const auto& e : directory.entries) {
            SCOPED_TRACE(e.name);
            // 99 only says that the entry is AES encrypted; the method that was used before
            // encryption stands in the AES extra field, parsed below.
            EXPECT_EQ(e.method, 99);
            EXPECT_TRUE(e.flags & format::kFlagEncrypted);
            // AE-2 leaves the CRC at zero, because a checksum of the plain content would tell
            // something about it; the authentication code takes over the detection of damage.
            EXPECT_EQ(e.crc, 0u);
            aes::Field field;
            ASSERT_TRUE(e.hasAesField);
            ASSERT_EQ(aes::ParseField(e.aesField, field), aes::FieldProblem::None);
            EXPECT_EQ(field.vendorVersion, 2);
            EXPECT_EQ(field.strength, 3);
            // Lists the entries that may end up stored, not those that must. Noise and contents of
            // at most one byte gain nothing from deflate, so for them neither method is demanded.
            // At level 6, texte.txt must be deflated (8), photo.jpg must be stored (0), and
            // bruit.bin or petit.txt may be either.
            bool stored = level == 0 || e.name.ends_with(".jpg") || e.name.ends_with(".bin") || e.name.ends_with(".dat") || e.size <= 1;
            if (e.name.ends_with(".jpg") || level == 0) {
                EXPECT_EQ(field.method, 0);
            }
            if (!stored) {
                EXPECT_EQ(field.method, 8);
            }
            EXPECT_EQ(aes::CodingOf(e), aes::Coding::Aes);
        }
    }
}

// The archive goes through extraction into an empty folder, the check without extraction, and
// extraction over existing files. Both sides are compared as whole maps, so an extra file fails
// the test just like a missing or altered one.
TEST(ZipAesTest, RoundTripRestoresEveryFileAndTheCheckFindsItSound) {
    ScratchFolder scratch;
    auto files = SampleTree();
    std::string archive = MakeEncrypted(scratch, files);
    fs::create_directories(scratch.path("out"));
    ExtractResult result = ExtractAll(archive, scratch.utf8("out"), false, {}, kPassword);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(result.extracted, static_cast<int>(files.size()));
    EXPECT_EQ(ReadTree(scratch.path("out")), files);

    ArchiveCheck check = VerifyArchive(archive, {}, {}, kPassword);
    EXPECT_TRUE(check.sound) << check.detail;
    EXPECT_EQ(check.entries, static_cast<int>(files.size()));

    // A password outside ASCII is taken as its UTF-8 bytes.
    const char utf8Password[] = "clé d'été €";
    // Saves the "src" folder that MakeEncrypted left behind, into a second archive, so the
    // expected content is still `files`.
    AddResult added = AddFolder(scratch.utf8("src"), scratch.utf8("utf8.zip"), 6, "", {}, 0, utf8Password);
    ASSERT_TRUE(added.ok) << added.error;
    fs::create_directories(scratch.path("utf8"));
    ExtractResult utf8 = ExtractAll(scratch.utf8("utf8.zip"), scratch.utf8("utf8"), false, {}, utf8Password);
    EXPECT_TRUE(utf8.failed.empty());
    EXPECT_EQ(ReadTree(scratch.path("utf8")), files);

    // Over existing files too: the code is checked first, then the file replaced.
    for (const auto& [name, content] : files) WriteFile(scratch.path("out/" + name), "ancien");
    // The old text "ancien" is six bytes, longer than the new petit.txt (one byte) and vide.txt
    // (none): a file written over without being cut to its new length would keep a tail of it.
    result = ExtractAll(archive, scratch.utf8("out"), true, {}, kPassword);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(ReadTree(scratch.path("out")), files);
}

// Extraction runs with overwriting allowed, so that only the refusal of the password can protect
// the file already there. An empty password must be reported as missing, not as wrong.
TEST(ZipAesTest, WrongOrMissingPasswordWritesNothing) {
    ScratchFolder scratch;
    auto files = SampleTree();
    std::string archive = MakeEncrypted(scratch, files);
    fs::create_directories(scratch.path("out"));
    WriteFile(scratch.path("out/texte.txt"), "garder");
    for (const char* password : {"mauvais", ""}) {
        SCOPED_TRACE(password);
        ExtractResult result = ExtractAll(archive, scratch.utf8("out"), true, {}, password);
        ExtractProblem expected = *password ? ExtractProblem::PasswordWrong : ExtractProblem::PasswordNeeded;
        EXPECT_EQ(Names(result.failed, expected).size(), files.size());
        EXPECT_EQ(result.extracted, 0);
        // Exactly one file may be left, the one put there before: this excludes both restored
        // files and partial or temporary ones.
        auto tree = ReadTree(scratch.path("out"));
        ASSERT_EQ(tree.size(), 1u);
        EXPECT_EQ(tree["texte.txt"], "garder");
        ArchiveCheck check = VerifyArchive(archive, {}, {}, password);
        EXPECT_FALSE(check.sound);
        EXPECT_EQ(check.fault, *password ? ArchiveFault::PasswordWrong : ArchiveFault::PasswordNeeded);
    }
}

// One byte changed in the salt, the password check, the data (first, middle, last byte) or
// the code of one entry: that entry is refused and nothing of it is written, not even over the
// file there; the others are restored.
TEST(ZipAesTest, ATamperedByteRefusesItsEntryOnly) {
    ScratchFolder scratch;
    auto files = SampleTree();
    std::string archive = MakeEncrypted(scratch, files);
    // Kept in memory because each round writes a damaged copy over set.zip; starting again from
    // these bytes keeps the damage to one byte at a time.
    const std::string original = ReadFile(scratch.path("set.zip"));
    Directory directory = ReadBack(archive);
    for (const char* victim : {"texte.txt", "grand/journal.log", "sous/photo.jpg"}) {
        auto it = std::find_if(directory.entries.begin(), directory.entries.end(), [&](auto& e) { return e.name == victim; });
        ASSERT_NE(it, directory.entries.end());
        // Start of the entry's data: 30 bytes of fixed local header, the name, 9 bytes that the
        // engine's entries carry besides, then the AES extra field with its 4-byte header and 7
        // bytes of content. For texte.txt that is 30 + 9 + 9 + 11 = 59 bytes after localOffset. If
        // the engine writes other extra fields, this sum must follow, here and in the test of the
        // kept keys.
        const std::uint64_t data = it->localOffset + 30 + it->name.size() + 9 + (4 + 7);
        const std::uint64_t size = it->compressedSize;
        // For AES-256 the data is a 16-byte salt, a 2-byte password check, the encrypted content
        // and a 10-byte code, all counted in compressedSize. So +3 falls in the salt, +16 on the
        // first check byte and +18 on the first content byte; the code fills the last ten bytes,
        // which makes size - 11 the last content byte and size - 4 a byte of the code.
        const struct {
            const char* where;
            std::uint64_t at;
        } places[] = {{"salt", data + 3}, {"check", data + 16}, {"first data byte", data + 18},
                      {"middle", data + size / 2}, {"last data byte", data + size - 11}, {"code", data + size - 4}};
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(victim) + ": " + place.where);
            std::string damaged = original;
            // An exclusive or with a non-zero value changes the byte whatever it was; writing a
            // fixed value could leave it the same.
            damaged[place.at] = static_cast<char>(damaged[place.at] ^ 0x20);
            WriteFile(scratch.path("set.zip"), damaged);
            // The round before restored the other files; without this removal they would hide an
            // entry that is no longer extracted.
            fs::remove_all(scratch.path("out"));
            fs::create_directories(scratch.path("out/grand"));
            fs::create_directories(scratch.path("out/sous"));
            WriteFile(scratch.path(std::string("out/") + victim), "ancien");
            // The first pass must refuse the victim and restore the others. The second then finds
            // a file under each name, and only the victim's old content is checked, since no
            // refusal count is laid down for files that may not be replaced.
            for (bool overwrite : {true, false}) {
                ExtractResult result = ExtractAll(archive, scratch.utf8("out"), overwrite, {}, kPassword);
                ASSERT_TRUE(result.ok) << result.error;
                if (overwrite) {
                    ASSERT_EQ(result.failed.size(), 1u);
                    EXPECT_EQ(result.failed[0].name, victim);
                    // Which of the two depends on the place. A changed check byte looks like a
                    // wrong password, changed content or code like damage. A changed salt gives
                    // other keys, whose two check bytes nearly always differ, but agree by chance
                    // about once in 65,536; then the code finds it.
                    EXPECT_TRUE(result.failed[0].problem == ExtractProblem::Damaged ||
                                result.failed[0].problem == ExtractProblem::PasswordWrong);
                }
                EXPECT_EQ(ReadFile(scratch.path(std::string("out/") + victim)), "ancien");
            }
            // And where no file stood: nothing is left of it.
            fs::remove(scratch.path(std::string("out/") + victim));
            ExtractResult fresh = ExtractAll(archive, scratch.utf8("out"), true, {}, kPassword);
            ASSERT_EQ(fresh.failed.size(), 1u);
            EXPECT_FALSE(fs::exists(scratch.path(std::string("out/") + victim)));
            auto tree = ReadTree(scratch.path("out"));
            // Six of the seven sample files: the damage must not cost more than the entry it is
            // in.
            EXPECT_EQ(tree.size(), files.size() - 1);
            for (const auto& [name, content] : tree) EXPECT_EQ(content, files[name]) << name;
            ArchiveCheck check = VerifyArchive(archive, {}, {}, kPassword);
            EXPECT_FALSE(check.sound);
            EXPECT_EQ(check.entry, victim);
        }
    }
}

// The check that follows a backup takes each entry's keys from the writing instead of deriving
// them again, and still finds a changed byte; keys kept for one password open nothing for another.
TEST(ZipAesTest, TheCheckAfterTheWritingTakesTheKeysItKept) {
    ScratchFolder scratch;
    auto files = SampleTree();
    WriteTree(scratch, "src", files);
    const std::string archive = scratch.utf8("set.zip");
    // Made for one password and handed by address to both the writing and the check, so it must
    // outlive the two calls.
    aes::KeyMemo keys(kPassword);
    AddResult added = AddFolder(scratch.utf8("src"), archive, 6, "", {}, 0, kPassword, &keys);
    ASSERT_TRUE(added.ok) << added.error;
    // The writing fills the memo without finding anything in it, so the count starts at zero and
    // what follows is due to the checks alone.
    EXPECT_EQ(keys.found(), 0u);

    ArchiveCheck check = VerifyArchive(archive, {}, {}, kPassword, &keys);
    EXPECT_TRUE(check.sound) << check.detail;
    EXPECT_EQ(check.entries, static_cast<int>(files.size()));
    EXPECT_EQ(keys.found(), files.size());  // not one key derived a second time

    for (const char* other : {"mauvais", ""}) {
        SCOPED_TRACE(other);
        ArchiveCheck refused = VerifyArchive(archive, {}, {}, other, &keys);
        EXPECT_EQ(refused.fault, *other ? ArchiveFault::PasswordWrong : ArchiveFault::PasswordNeeded);
    }
    // Unchanged after two checks with other passwords: the kept keys were not given out for them.
    EXPECT_EQ(keys.found(), files.size());

    Directory directory = ReadBack(archive);
    auto it = std::find_if(directory.entries.begin(), directory.entries.end(), [](auto& e) { return e.name == "texte.txt"; });
    ASSERT_NE(it, directory.entries.end());
    std::string damaged = ReadFile(scratch.path("set.zip"));
    // Same sum as in the test above, plus half the data, which lands in the encrypted content.
    // Salt and password check stay intact, so the keys still fit and only the authentication code
    // can give the change away.
    const std::uint64_t middle = it->localOffset + 30 + it->name.size() + 9 + (4 + 7) + it->compressedSize / 2;
    damaged[middle] = static_cast<char>(damaged[middle] ^ 0x01);
    WriteFile(scratch.path("set.zip"), damaged);
    ArchiveCheck found = VerifyArchive(archive, {}, {}, kPassword, &keys);
    EXPECT_EQ(found.fault, ArchiveFault::EntryDamaged);
    EXPECT_EQ(found.entry, "texte.txt");
}

// Twelve entries in one archive: three strengths, two versions, stored and deflated. The engine's
// own archives only use strength 3 with version 2, so the other combinations have to come from the
// builder.
TEST(ZipAesTest, ReadsEveryStrengthAndBothVersions) {
    ScratchFolder scratch;
    std::vector<AesEntry> entries;
    for (int strength : {1, 2, 3})
        for (std::uint16_t version : {1, 2})
            for (bool deflate : {false, true}) {
                AesEntry e;
                e.name = "f" + std::to_string(strength) + "-" + std::to_string(version) + (deflate ? "-d" : "-s") + ".txt";
                // Length and seed depend on strength and version, so entries of different kinds
                // cannot be mixed up unnoticed: strength 3 with version 2 gives 5,302 bytes from
                // seed 23. The stored and deflated twins share their content.
                e.content = TextBytes(5000 + strength * 100 + version, strength * 7 + version);
                e.strength = strength;
                e.vendorVersion = version;
                e.deflate = deflate;
                entries.push_back(e);
            }
    WriteFile(scratch.path("built.zip"), BuildAesArchive(entries));
    fs::create_directories(scratch.path("out"));
    // The entries name no password, so the one given here has to be the builder's own.
    ExtractResult result = ExtractAll(scratch.utf8("built.zip"), scratch.utf8("out"), false, {}, "secret");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.failed.empty());
    for (const auto& e : entries) EXPECT_EQ(ReadFile(scratch.path("out/" + e.name)), e.content) << e.name;
    EXPECT_TRUE(VerifyArchive(scratch.utf8("built.zip"), {}, {}, "secret").sound);
}

// AE-1 carries the real CRC beside the authentication code. Here the encrypted bytes, the password
// check and the code are all left intact, so nothing but the comparison with the CRC can refuse
// the entry.
TEST(ZipAesTest, Ae1KeepsItsCrcAndAWrongOneIsDamage) {
    ScratchFolder scratch;
    AesEntry e;
    e.name = "ae1.txt";
    e.content = "contenu de AE-1";
    e.vendorVersion = 1;
    std::string archive = BuildAesArchive({e});
    // The CRC in both headers: 14 bytes into each.
    std::size_t local = 14, central = archive.find(std::string("PK\x01\x02", 4)) + 16;
    // Both copies get the same change, so the two headers still agree with each other and the
    // refusal has to come from the content itself.
    archive[local] ^= 1;
    archive[central] ^= 1;
    WriteFile(scratch.path("ae1.zip"), archive);
    fs::create_directories(scratch.path("out"));
    ExtractResult result = ExtractAll(scratch.utf8("ae1.zip"), scratch.utf8("out"), false, {}, "secret");
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].problem, ExtractProblem::Damaged);
    EXPECT_FALSE(fs::exists(scratch.path("out/ae1.txt")));
}

// Builds an entry in a single expression, from the default one plus the given change, so that each
// row of the table below can hold its own.
template <typename Change>
AesEntry Entry(Change change) {
    AesEntry e;
    change(e);
    return e;
}

// Damaged AES fields and entries too short for salt, check and code: refused and named.
TEST(ZipAesTest, DamagedAesFieldsAndShortEntriesAreRefusedAndNamed) {
    // Gives the content of an AES extra field, without its 4-byte header: version, two vendor
    // letters, strength, inner method. field(2, "AE", 3, 0) yields the seven bytes 02 00 41 45 03
    // 00 00; the rows change one part at a time.
    auto field = [](std::uint16_t version, const char* vendor, int strength, std::uint16_t method) {
        std::string data;
        Le16(data, version);
        data += vendor;
        data += static_cast<char>(strength);
        Le16(data, method);
        return data;
    };
    // A field that is absent or has the wrong length counts as damage; one of the right length
    // with an unknown value counts as unsupported. The last rows cut an empty entry, which has 16
    // + 2 + 10 = 28 bytes: 5 less leaves 23, too few for the code, 20 less leaves 8, half a salt,
    // and 28 less leaves none. In the first row the literal is split so that "AE" is not read as
    // more hex digits, and its length is given because it contains a zero byte.
    const struct {
        const char* what;
        AesEntry entry;
        ExtractProblem problem;
        ArchiveFault fault;
    } cases[] = {
        {"field too short", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = std::string("\x02\x00" "AE\x03", 5); }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
        {"field too long", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(2, "AE", 3, 0) + "x"; }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
        {"no field", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.withoutField = true; }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
        {"unknown strength", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(2, "AE", 4, 0); }), ExtractProblem::Unsupported, ArchiveFault::EntryUnsupported},
        {"strength 0", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(2, "AE", 0, 0); }), ExtractProblem::Unsupported, ArchiveFault::EntryUnsupported},
        {"unknown version", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(3, "AE", 3, 0); }), ExtractProblem::Unsupported, ArchiveFault::EntryUnsupported},
        {"unknown vendor", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(2, "XY", 3, 0); }), ExtractProblem::Unsupported, ArchiveFault::EntryUnsupported},
        {"inner method 14", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(2, "AE", 3, 14); }), ExtractProblem::Unsupported, ArchiveFault::EntryUnsupported},
        {"inner method 99", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.field = field(2, "AE", 3, 99); }), ExtractProblem::Unsupported, ArchiveFault::EntryUnsupported},
        {"code cut short", Entry([&](AesEntry& e) { e.name = "a"; e.content = "abc"; e.cutFromEnd = 4; }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
        {"no room for the code", Entry([&](AesEntry& e) { e.name = "a"; e.content = ""; e.cutFromEnd = 5; }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
        {"salt cut short", Entry([&](AesEntry& e) { e.name = "a"; e.content = ""; e.cutFromEnd = 20; }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
        {"nothing at all", Entry([&](AesEntry& e) { e.name = "a"; e.content = ""; e.cutFromEnd = 28; }), ExtractProblem::Damaged, ArchiveFault::EntryDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        AesEntry good;
        good.name = "bon.txt";
        good.content = "bon contenu";
        // The bad entry comes first, so the good one is only restored if extraction goes on after
        // a refusal.
        WriteFile(scratch.path("bad.zip"), BuildAesArchive({c.entry, good}));
        fs::create_directories(scratch.path("out"));
        ExtractResult result = ExtractAll(scratch.utf8("bad.zip"), scratch.utf8("out"), false, {}, "secret");
        // A refused entry does not make the whole extraction fail; it is reported in `failed`, and
        // `ok` stays true.
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.failed.size(), 1u);
        EXPECT_EQ(result.failed[0].name, "a");
        EXPECT_EQ(result.failed[0].problem, c.problem);
        EXPECT_FALSE(fs::exists(scratch.path("out/a")));
        EXPECT_EQ(ReadFile(scratch.path("out/bon.txt")), "bon contenu");
        ArchiveCheck check = VerifyArchive(scratch.utf8("bad.zip"), {}, {}, "secret");
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.entry, "a");
    }
}

// Covers reading without extraction to disk, and the password check by itself. The same `data`
// string is passed to each call, so its emptiness after a refusal shows that the earlier content
// was cleared, not merely left unfilled.
TEST(ZipAesTest, AnArchiveOfOneFileIsReadIntoMemory) {
    ScratchFolder scratch;
    const std::string content = "Windows Registry Editor Version 5.00\r\n" + TextBytes(40000, 9);
    WriteFile(scratch.path("src/HKCU.reg"), content);
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), scratch.utf8("one.zip"), 9, "", {}, 0, kPassword).ok);
    // LooksLikeZip judges bytes already in memory, whereas ReadOnlyEntry and CheckPassword are
    // given paths.
    EXPECT_TRUE(LooksLikeZip(ReadFile(scratch.path("one.zip"))));
    EXPECT_FALSE(LooksLikeZip(content));
    std::string data;
    EXPECT_EQ(ReadOnlyEntry(scratch.utf8("one.zip"), kPassword, data), OnlyEntry::Read);
    EXPECT_EQ(data, content);
    EXPECT_EQ(ReadOnlyEntry(scratch.utf8("one.zip"), "mauvais", data), OnlyEntry::PasswordWrong);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(ReadOnlyEntry(scratch.utf8("one.zip"), "", data), OnlyEntry::PasswordNeeded);
    EXPECT_EQ(CheckPassword(scratch.utf8("one.zip"), kPassword), PasswordCheck::Fits);
    EXPECT_EQ(CheckPassword(scratch.utf8("one.zip"), "mauvais"), PasswordCheck::Wrong);
    EXPECT_EQ(CheckPassword(scratch.utf8("one.zip"), ""), PasswordCheck::Needed);
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), scratch.utf8("clear.zip"), 9, "").ok);
    EXPECT_EQ(CheckPassword(scratch.utf8("clear.zip"), kPassword), PasswordCheck::NotEncrypted);
    // A file that is no zip at all gets the same answer as an unencrypted archive, so callers
    // cannot tell the two apart by this result.
    EXPECT_EQ(CheckPassword(scratch.utf8("src/HKCU.reg"), kPassword), PasswordCheck::NotEncrypted);
    std::string damaged = ReadFile(scratch.path("one.zip"));
    // The name HKCU.reg has 8 bytes, so the data starts at 30 + 8 + 9 + 11 = 58 and the encrypted
    // content at 76. Byte 100 lies inside that content, past salt and password check, which is why
    // damage is expected and not a wrong password.
    damaged[100] ^= 1;
    WriteFile(scratch.path("one.zip"), damaged);
    EXPECT_EQ(ReadOnlyEntry(scratch.utf8("one.zip"), kPassword, data), OnlyEntry::Damaged);
    EXPECT_TRUE(data.empty());
    WriteFile(scratch.path("src/second.reg"), "x");
    ASSERT_TRUE(AddFolder(scratch.utf8("src"), scratch.utf8("two.zip"), 9, "", {}, 0, kPassword).ok);
    // Even with the right password, an archive of two files is turned down: there is no single
    // entry to return.
    EXPECT_EQ(ReadOnlyEntry(scratch.utf8("two.zip"), kPassword, data), OnlyEntry::Unreadable);
}

#ifndef _WIN32
// An independent reader confirms the format, since the engine could write and read the same
// mistake without noticing. The run with a wrong password shows that exit code 0 really depends on
// the password.
TEST(ZipAesTest, SevenZipOpensTheEngineArchivesByteForByteAndRefusesAWrongPassword) {
    ScratchFolder scratch;
    auto files = SampleTree();
    std::string archive = MakeEncrypted(scratch, files);
    ToolRun test = RunTool("7z t -p" + Quoted(kPassword) + " " + Quoted(archive));
    EXPECT_EQ(test.exitCode, 0) << test.output;
    // -y answers any question with yes, so the tool cannot stop and wait for input during the
    // test.
    ToolRun out = RunTool("7z x -y -p" + Quoted(kPassword) + " -o" + Quoted(scratch.utf8("7z")) + " " + Quoted(archive));
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_EQ(ReadTree(scratch.path("7z")), files);
    ToolRun wrong = RunTool("7z t -pmauvais " + Quoted(archive));
    EXPECT_NE(wrong.exitCode, 0) << wrong.output;
}

TEST(ZipAesTest, ReadsWhatSevenZipEncrypts) {
    ScratchFolder scratch;
    auto files = SampleTree();
    WriteTree(scratch, "src", files);
    std::string archive = scratch.utf8("by7z.zip");
    // Run from inside "src" so that the names in the archive are relative to it, as in `files`.
    // The archive itself lies outside that folder and so is not packed into itself.
    ToolRun made = RunTool("cd " + Quoted(scratch.utf8("src")) + " && 7z a -tzip -mem=AES256 -p" + Quoted(kPassword) + " " +
                           Quoted(archive) + " .");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    fs::create_directories(scratch.path("out"));
    ExtractResult result = ExtractAll(archive, scratch.utf8("out"), false, {}, kPassword);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(ReadTree(scratch.path("out")), files);
    EXPECT_TRUE(VerifyArchive(archive, {}, {}, kPassword).sound);
    EXPECT_EQ(VerifyArchive(archive, {}, {}, "mauvais").fault, ArchiveFault::PasswordWrong);
}
#endif

}  // namespace
}  // namespace bv::zip
