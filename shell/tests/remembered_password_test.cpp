// The password remembered for unattended runs: sealed by Windows for the user, never in clear,
// and a seal that does not open (another user, another machine, a damaged file) is said.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "engine/remembered_password.h"
#include "engine/tests/scratch_folder.h"
#include "shell/command_run.h"

namespace {

const std::string kPassword = "Mot de passe très secret 42";

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) text += std::string{kDigits[c >> 4], kDigits[c & 15]};
    return text;
}

// What Windows gives for the password sealed with other words mixed in: what another program
// (or a seal of another user, which Wine cannot make) gives.
std::string SealedWithOtherEntropy(const std::string& password) {
    std::string clear = password;
    char other[] = "another program's entropy";
    DATA_BLOB in{DWORD(clear.size()), reinterpret_cast<BYTE*>(clear.data())};
    DATA_BLOB entropy{DWORD(sizeof other - 1), reinterpret_cast<BYTE*>(other)};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"x", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    std::string sealed(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return Hex(sealed);
}

TEST(RememberedPassword, SealedThenOpenedNeverInClear) {
    std::optional<std::string> sealed = bv::ProtectPassword(kPassword);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(sealed->find(Hex(kPassword)), std::string::npos);
    EXPECT_EQ(sealed->find("secret"), std::string::npos);
    EXPECT_EQ(bv::UnprotectPassword(*sealed).value_or(""), kPassword);
    // Each seal is new: the text does not tell two equal passwords.
    EXPECT_NE(bv::ProtectPassword(kPassword).value_or(""), *sealed);
}

TEST(RememberedPassword, ASealThatDoesNotOpenGivesNothing) {
    const std::string sealed = bv::ProtectPassword(kPassword).value_or("");
    ASSERT_FALSE(sealed.empty());
    // A digit changed in the sealed data and one in its signature, the blob's last 20 bytes
    // (Wine's seal leaves its header and description unsigned: a change there goes unseen).
    auto flippedAt = [&sealed](std::size_t fromEnd) {
        std::string flipped = sealed;
        char& digit = flipped[flipped.size() - fromEnd];
        digit = digit == '0' ? '1' : '0';
        return flipped;
    };
    const std::string otherEntropy = SealedWithOtherEntropy(kPassword);
    ASSERT_FALSE(otherEntropy.empty());
    const std::string bads[] = {flippedAt(2 * 25), flippedAt(1), sealed.substr(0, sealed.size() - 2), otherEntropy, "ZZ", sealed + "0", "", "0102"};
    for (std::size_t i = 0; i < std::size(bads); ++i) EXPECT_FALSE(bv::UnprotectPassword(bads[i])) << "case " << i;
}

TEST(RememberedPassword, BackupOfTheCommandLineTakesItFromTheSettings) {
    bv::test::ScratchFolder folder;
    const std::string sealed = bv::ProtectPassword(kPassword).value_or("");
    ASSERT_FALSE(sealed.empty());
    const std::string flipped = "00" + sealed.substr(2);
    struct Case { std::string main; bool ok; std::string password, failure; };
    const std::string path = folder.path() + "réglages.ini";
    const Case cases[] = {
        {"", true, "", ""},
        {"cbEncrypt.Checked=FALSE\r\ncbRememberPassword.Checked=TRUE\r\nProtectedPassword=" + sealed, true, "", ""},
        {"cbEncrypt.Checked=TRUE\r\ncbRememberPassword.Checked=TRUE\r\nProtectedPassword=" + sealed, true, kPassword, ""},
        {"cbEncrypt.Checked=TRUE\r\n", false, "",
         "Le chiffrement des sauvegardes est activé, mais aucun mot de passe n'est mémorisé : il faut un mot de passe "
         "(/passwordfile FICHIER). Rien n'a été sauvegardé."},
        {"cbEncrypt.Checked=TRUE\r\ncbRememberPassword.Checked=FALSE\r\nProtectedPassword=" + sealed, false, "",
         "Le chiffrement des sauvegardes est activé, mais aucun mot de passe n'est mémorisé : il faut un mot de passe "
         "(/passwordfile FICHIER). Rien n'a été sauvegardé."},
        {"cbEncrypt.Checked=TRUE\r\ncbRememberPassword.Checked=TRUE\r\nProtectedPassword=" + flipped, false, "",
         "Le mot de passe mémorisé dans " + path +
             " ne peut pas être lu : il a été mémorisé par un autre utilisateur ou sur un autre ordinateur. Tapez-le à "
             "nouveau dans l'onglet Options, ou donnez /passwordfile FICHIER. Rien n'a été lancé."},
    };
    for (const Case& c : cases) {
        bv::test::WriteFileBytes(path, "[Main]\r\n" + c.main + "\r\n");
        std::string password = "left over", failure;
        EXPECT_EQ(bv::RememberedBackupPassword(path, password, failure), c.ok) << c.main;
        EXPECT_EQ(password, c.password) << c.main;
        EXPECT_EQ(failure, c.failure) << c.main;
    }
}

}  // namespace
