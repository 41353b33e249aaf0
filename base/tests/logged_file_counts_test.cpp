// The file counts a set's log gives its archives, read back whatever language wrote the log.
#include "base/logged_file_counts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One folder appears twice with different counts, so only the position tells 12 from 7. The folder
// that was not saved has a line without a count, and the total line carries a number, 19, that
// belongs to no single folder.
const std::string kFrench =
    "\xEF\xBB\xBFJournal de la sauvegarde \"Jeu\"\r\n"
    "Dossier \"C:\\Un\\\": 12 fichiers, 100 octets avant compression, 50 octets après, 00 H 00 Min 01 Sec\r\n"
    "Dossier \"C:\\Deux\\\": non sauvegardé (dossier introuvable)\r\n"
    "Dossier \"C:\\Un\\\": 7 fichiers, 10 octets avant compression, 5 octets après, 00 H 00 Min 01 Sec\r\n"
    "Total: 2 éléments sauvegardés sur 3, 19 fichiers, 110 octets avant compression, 55 octets après, 00 H 00 Min 02 Sec\r\n";
const std::string kEnglish =
    "\xEF\xBB\xBF" "Log of the backup \"Jeu\"\r\n"
    "Folder \"C:\\Un\\\": 12 files, 100 bytes before compression, 50 bytes after, 00 H 00 Min 01 Sec\r\n"
    "Folder \"C:\\Un\\\": 7 files, 10 bytes before compression, 5 bytes after, 00 H 00 Min 01 Sec\r\n";

TEST(LoggedFileCounts, TheCountLineIsReadWhateverTheLanguageAround) {
    // The literal is split after the byte order mark because a hex escape swallows each hex digit
    // behind it, and the F of "Folder" is one. The folder line's 99 would suit the source asked
    // for below, yet no archive may receive it: S-1.zip, which has no count line of its own, gives
    // nothing. The last line ends in a bare line feed, which has to work too.
    const std::string log = "\xEF\xBB\xBF" "Folder \"C:\\Un\\\": 99 files, 1 bytes before compression, 1 bytes after, x\r\n" +
                            bv::FileCountLine("S-10.zip", 12) + "\r\n" + bv::FileCountLine("Mon jeu-12.zip", 0) + "\r\n" +
                            bv::FileCountLine("S-11.zip", 3) + "\n";
    EXPECT_EQ(bv::FileCountLine("S-10.zip", 12), "[files] S-10.zip 12");
    // Names are compared whole, so S-1.zip must not find S-10.zip or S-11.zip. The name with a
    // space shows that the count cannot be taken as the second word, and a count of 0 is a real
    // answer, distinct from none.
    const struct {
        const char* archive;
        std::optional<long long> count;
    } cases[] = {
        {"S-10.zip", 12}, {"Mon jeu-12.zip", 0}, {"S-11.zip", 3}, {"S-1.zip", std::nullopt}, {"S-10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(bv::LoggedFileCount(log, c.archive, "C:\\Un\\", 0), c.count) << c.archive;
}

TEST(LoggedFileCounts, OlderLogsAreReadInEitherLanguage) {
    const struct {
        const char* name;
        // A reference avoids copying the logs. The empty literal in the last case makes a
        // temporary string, which brace initialization of an aggregate keeps alive as long as the
        // array.
        const std::string& log;
        const char* source;
        // Counts from zero among the lines of the same folder: in the French log, 0 gives 12, 1
        // gives 7 and 2 finds nothing.
        int occurrence;
        std::optional<long long> count;
    } cases[] = {
        {"French, first line", kFrench, "C:\\Un\\", 0, 12},
        {"French, second line of the same folder", kFrench, "C:\\Un\\", 1, 7},
        {"French, no third", kFrench, "C:\\Un\\", 2, std::nullopt},
        {"French, folder not saved", kFrench, "C:\\Deux\\", 0, std::nullopt},
        {"English, first line", kEnglish, "C:\\Un\\", 0, 12},
        {"English, second line", kEnglish, "C:\\Un\\", 1, 7},
        {"a folder whose name only begins alike", kEnglish, "C:\\U", 0, std::nullopt},
        {"no log", "", "C:\\Un\\", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(bv::LoggedFileCount(c.log, "S-10.zip", c.source, c.occurrence), c.count) << c.name;
}

TEST(LoggedFileCounts, LinesThatOnlyLookAlikeGiveNothing) {
    // The number has to be present, made of digits only and within range: 22 digits overflow 64
    // bits. The word after it must match whole too, as "filesystem" begins with "files".
    const char* logs[] = {
        "[files] S-10.zip\r\n",
        "[files] S-10.zip twelve\r\n",
        "[files] S-10.zip 12x\r\n",
        "[files] S-10.zip 1234567890123456789012\r\n",
        "Dossier \"C:\\Un\\\": douze fichiers, 1 octets\r\n",
        "Folder \"C:\\Un\\\": 12 filesystem\r\n",
    };
    for (const char* log : logs) EXPECT_EQ(bv::LoggedFileCount(log, "S-10.zip", "C:\\Un\\", 0), std::nullopt) << log;
}

}  // namespace
