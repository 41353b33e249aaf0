// The command line: what each form asks for, what is refused, and the backup read from a
// settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/recycle_bin.h"
#include "engine/tests/scratch_folder.h"
#include "shell/command_request.h"
#include "shell/command_run.h"

namespace {

using bv::CommandError;
using bv::CommandKind;
using Args = std::vector<std::string>;

// An empty argument list is a valid request for the window, not a refusal. A switch with no
// command is different: {"/quiet"} alone gives NoCommand in BadCommandLinesSayWhy.
TEST(CommandLine, NoArgumentIsTheWindow) { EXPECT_EQ(bv::ParseCommandLine({}).kind, CommandKind::Window); }

// Every value switch takes the argument after it as its value. Switch names match in any letter
// case and with either "/" or "-", which is why the line mixes /NAME, -dest and /backup. The
// values themselves keep their case and their backslashes.
TEST(CommandLine, BackupWithEverySwitch) {
    auto r = bv::ParseCommandLine({"/backup", "/settings", "C:\\s.ini", "/NAME", "Nuit", "-dest", "D:\\Sauv", "/level",
                                   "0", "/quiet"});
    ASSERT_EQ(r.kind, CommandKind::Backup);
    EXPECT_EQ(r.settingsFile.value_or(""), "C:\\s.ini");
    EXPECT_EQ(r.name.value_or(""), "Nuit");
    EXPECT_EQ(r.destination.value_or(""), "D:\\Sauv");
    // 0 is a legal level, so the fallback must lie outside 0 to 9. With value_or(0) a lost /level
    // would look the same as the level 0 that was given.
    EXPECT_EQ(r.level.value_or(-1), 0);
    EXPECT_TRUE(r.quiet);
    auto plain = bv::ParseCommandLine({"/backup"});
    ASSERT_EQ(plain.kind, CommandKind::Backup);
    // The value switches leave empty optionals when absent, not default values. BackupRequestFor
    // depends on that difference: an empty field means "take the settings file's value", while a
    // set one replaces it.
    EXPECT_FALSE(plain.settingsFile || plain.name || plain.destination || plain.level || plain.quiet);
    // An empty name is a name.
    EXPECT_EQ(bv::ParseCommandLine({"/backup", "/name", ""}).name.value_or("x"), "");
}

// The four clean and overwrite options change or remove what is already on the machine, so each
// must be asked for. A parser change that turned one on by default would fail on the plain line
// below.
TEST(CommandLine, RestoreWithItsOptionsAllOffByDefault) {
    auto r = bv::ParseCommandLine({"/restore", "C:\\S-1.ini", "/cleandirs", "/overwritefiles", "/cleankeys",
                                   "/overwritekeys", "/quiet"});
    ASSERT_EQ(r.kind, CommandKind::Restore);
    EXPECT_EQ(r.path, "C:\\S-1.ini");
    EXPECT_TRUE(r.cleanDirs && r.overwriteFiles && r.cleanKeys && r.overwriteKeys && r.quiet);
    auto plain = bv::ParseCommandLine({"/RESTORE", "C:\\S-1.ini"});
    ASSERT_EQ(plain.kind, CommandKind::Restore);
    EXPECT_FALSE(plain.cleanDirs || plain.overwriteFiles || plain.cleanKeys || plain.overwriteKeys || plain.quiet);
    // The path need not follow the command directly. The argument that is not a switch becomes the
    // path wherever it stands, because /overwritekeys takes no value and so does not swallow it.
    auto some = bv::ParseCommandLine({"/restore", "/overwritekeys", "C:\\S-1.ini"});
    ASSERT_EQ(some.kind, CommandKind::Restore);
    EXPECT_EQ(some.path, "C:\\S-1.ini");
    // One option must not pull in its neighbour: /overwritekeys without /cleankeys leaves
    // cleanKeys false.
    EXPECT_TRUE(some.overwriteKeys && !some.cleanKeys);
}

TEST(CommandLine, VerifyListAndHelp) {
    auto verify = bv::ParseCommandLine({"/verify", "C:\\S-1.ini"});
    EXPECT_EQ(verify.kind, CommandKind::Verify);
    EXPECT_EQ(verify.path, "C:\\S-1.ini");
    EXPECT_FALSE(verify.quiet);
    // /quiet is accepted by /verify but refused by /list (see BadCommandLinesSayWhy), so the set
    // of allowed switches is checked per command and not once for all of them.
    verify = bv::ParseCommandLine({"/verify", "C:\\S-1.ini", "/quiet"});
    EXPECT_EQ(verify.kind, CommandKind::Verify);
    EXPECT_TRUE(verify.quiet);
    auto list = bv::ParseCommandLine({"/list", "D:\\Sauvegardes"});
    EXPECT_EQ(list.kind, CommandKind::List);
    EXPECT_EQ(list.path, "D:\\Sauvegardes");
    // The four spellings must give the same kind. The streamed text names the spelling that
    // failed, since the loop shares one source line.
    for (const char* help : {"/?", "-?", "/h", "/help"}) EXPECT_EQ(bv::ParseCommandLine({help}).kind, CommandKind::Help) << help;
}

// The switch is tried on each command that accepts it, then on two that refuse it. A new command
// that opens a set needs a place in the first list.
TEST(CommandLine, PasswordFileOnTheCommandsThatReadOrWriteASet) {
    for (const char* command : {"/backup", "/restore", "/verify", "/contents"}) {
        Args args{command};
        // /backup takes no path of its own, and a bare argument after it is refused as Extra. The
        // other three give MissingArgument without one, so the path is added for them only.
        if (std::string(command) != "/backup") args.push_back("C:\\set.ini");
        args.insert(args.end(), {"/PasswordFile", "C:\\mot de passe.txt"});
        bv::CommandRequest request = bv::ParseCommandLine(args);
        EXPECT_EQ(request.error, CommandError::None) << command;
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(request.passwordFile) << command;
        EXPECT_EQ(*request.passwordFile, "C:\\mot de passe.txt");
    }
    struct Case { Args args; CommandError error; std::string subject; };
    // A following switch is not taken as the value: in "/passwordfile /quiet" the file is missing,
    // and the subject is /passwordfile, not /quiet. The /prune row carries /name so that
    // NameNeeded cannot be the reason for its refusal.
    const Case cases[] = {
        {{"/list", "C:\\", "/passwordfile", "p.txt"}, CommandError::NotForCommand, "/passwordfile"},
        {{"/prune", "C:\\", "/name", "n", "/passwordfile", "p.txt"}, CommandError::NotForCommand, "/passwordfile"},
        {{"/backup", "/passwordfile"}, CommandError::MissingValue, "/passwordfile"},
        {{"/verify", "C:\\set.ini", "/passwordfile", "/quiet"}, CommandError::MissingValue, "/passwordfile"},
        {{"/restore", "C:\\set.ini", "/passwordfile", "a", "/passwordfile", "b"}, CommandError::Repeated, "/passwordfile"},
    };
    for (const Case& c : cases) {
        bv::CommandRequest request = bv::ParseCommandLine(c.args);
        EXPECT_EQ(request.kind, CommandKind::Bad) << c.subject;
        EXPECT_EQ(request.error, c.error) << c.subject;
        EXPECT_EQ(request.subject, c.subject);
    }
}

// Each refusal is a Bad request holding the reason in error and the argument to blame in subject,
// spelled as the user typed it. The messages are built from those fields, so a wrong subject would
// put the wrong word in front of the user.
TEST(CommandLine, BadCommandLinesSayWhy) {
    struct Case { Args args; CommandError error; std::string subject; };
    // Some rows depend on the kind of value. "/level 10" is out of range and names "10", but
    // "/level -1" names /level as lacking its value, because "-1" starts like a switch. Device
    // names are caught in any case, with an extension ("Lpt9.txt") and with trailing dots or
    // blanks ("COM1. "), since Windows ignores those parts when it looks for a device.
    const Case cases[] = {
        {{"/bogus"}, CommandError::UnknownSwitch, "/bogus"},
        {{"/backup", "/bogus"}, CommandError::UnknownSwitch, "/bogus"},
        {{"fichier.ini"}, CommandError::Extra, "fichier.ini"},
        {{"/quiet"}, CommandError::NoCommand, "/quiet"},
        {{"/backup", "/list", "C:\\"}, CommandError::Extra, "/list"},
        {{"/backup", "/level"}, CommandError::MissingValue, "/level"},
        {{"/backup", "/dest", "/quiet"}, CommandError::MissingValue, "/dest"},
        {{"/backup", "/level", "10"}, CommandError::BadLevel, "10"},
        {{"/backup", "/level", "x"}, CommandError::BadLevel, "x"},
        {{"/backup", "/level", "-1"}, CommandError::MissingValue, "/level"},
        {{"/backup", "/quiet", "/quiet"}, CommandError::Repeated, "/quiet"},
        {{"/backup", "C:\\x"}, CommandError::Extra, "C:\\x"},
        {{"/restore"}, CommandError::MissingArgument, "/restore"},
        {{"/list"}, CommandError::MissingArgument, "/list"},
        {{"/restore", "a.ini", "b.ini"}, CommandError::Extra, "b.ini"},
        {{"/backup", "/cleandirs"}, CommandError::NotForCommand, "/cleandirs"},
        {{"/restore", "a.ini", "/dest", "C:\\"}, CommandError::NotForCommand, "/dest"},
        {{"/list", "C:\\", "/quiet"}, CommandError::NotForCommand, "/quiet"},
        {{"/verify", "a.ini", "/overwritefiles"}, CommandError::NotForCommand, "/overwritefiles"},
        {{"/backup", "/name", "NUL.x"}, CommandError::DeviceName, "NUL.x"},
        {{"/backup", "/name", "con"}, CommandError::DeviceName, "con"},
        {{"/backup", "/name", "Lpt9.txt", "/quiet"}, CommandError::DeviceName, "Lpt9.txt"},
        {{"/backup", "/name", "COM1. "}, CommandError::DeviceName, "COM1. "},
        {{"/backup", "/exclude"}, CommandError::MissingValue, "/exclude"},
        {{"/backup", "/exclude", "*"}, CommandError::BadPattern, "*"},
        {{"/backup", "/exclude", "*.tmp", "/exclude", "a|b"}, CommandError::BadPattern, "a|b"},
        {{"/backup", "/exclude", ""}, CommandError::BadPattern, ""},
        {{"/verify", "a.ini", "/exclude", "*.tmp"}, CommandError::NotForCommand, "/exclude"},
    };
    for (const Case& c : cases) {
        auto r = bv::ParseCommandLine(c.args);
        // The rows share these lines, so the whole argument list is printed to tell which row
        // failed.
        EXPECT_EQ(r.kind, CommandKind::Bad) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.error, c.error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.subject, c.subject) << ::testing::PrintToString(c.args);
    }
    // The texts are compared in full: for a bad level the message quotes the value and gives the
    // range, and for a switch of another command it quotes both the switch and the command.
    // Rewording a message means changing it here too.
    EXPECT_EQ(bv::CommandErrorText(bv::ParseCommandLine({"/backup", "/level", "12"})),
              "Ligne de commande incorrecte: niveau de compression incorrect \"12\" (de 0 à 9)");
    EXPECT_EQ(bv::CommandErrorText(bv::ParseCommandLine({"/backup", "/exclude", "\\"})),
              "Ligne de commande incorrecte: Le motif d'exclusion \"\\\" est refusé: il exclurait tout le dossier "
              "sauvegardé.");
    EXPECT_EQ(bv::CommandErrorText(bv::ParseCommandLine({"/backup", "/cleandirs"})),
              "Ligne de commande incorrecte: l'option \"/cleandirs\" ne va pas avec \"/backup\"");
    EXPECT_EQ(bv::CommandErrorText(bv::ParseCommandLine({"/backup", "/name", "NUL.x"})),
              "Ligne de commande incorrecte: \"NUL.x\" est un nom de périphérique de Windows (CON, PRN, AUX, NUL, "
              "COM1 à COM9, LPT1 à LPT9), pas un nom de sauvegarde");
}

// /exclude differs from the other value switches in two ways. It may be given many times, each
// pattern being added in order instead of giving Repeated, and it takes the next argument even
// when that starts with "/". So "/build/" is a pattern here, while "/dest /quiet" is a missing
// value.
TEST(CommandLine, ExcludeRepeatsAndTakesAPatternThatLooksLikeASwitch) {
    auto r = bv::ParseCommandLine({"/backup", "/exclude", "/build/", "-EXCLUDE", "node_modules\\", "/quiet"});
    ASSERT_EQ(r.kind, CommandKind::Backup);
    // The patterns are stored as typed: neither the forward slashes of the first nor the final
    // backslash of the second is rewritten at this stage.
    EXPECT_EQ(r.exclusions, (std::vector<std::string>{"/build/", "node_modules\\"}));
    EXPECT_TRUE(r.quiet);
}

// The two sources of patterns add up, unlike the name or the level, where the switch replaces the
// file's value. The file's patterns come first, so their order in the request, and in whatever
// lists them later, stays stable.
TEST(CommandLineBackup, ExclusionsComeFromTheSettingsFileThenTheCommandLine) {
    bv::test::ScratchFolder folder;
    const std::string settings = folder.path() + "motifs.ini";
    // A list is stored as a section of its own, with a Count and one ItemN key per entry numbered
    // from 0. Count=2 therefore goes with Item0 and Item1.
    bv::test::WriteFileBytes(settings, "[Main\\lbExcludeForSave.Items]\r\nCount=2\r\nItem0=*.tmp\r\nItem1=\\build\\\r\n");
    bv::BackupRequest backup;
    std::string failure;
    // The second argument is the settings file used when the request names none, and the third is
    // the default destination. Here /settings names a file, so "unused.ini" need not exist.
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/settings", settings, "/exclude", "~$*"}),
                                     "unused.ini", "F:\\", backup, failure)) << failure;
    EXPECT_EQ(backup.exclusions, (std::vector<std::string>{"*.tmp", "\\build\\", "~$*"}));
    // A settings file without the list: no pattern but the command line's.
    const std::string bare = folder.path() + "nu.ini";
    bv::test::WriteFileBytes(bare, "[Main]\r\neNameForSave.Text=Soir\r\n");
    // backup still holds the three patterns of the call above. The empty list checked below
    // therefore also shows that a call replaces the lists of the request it fills and does not add
    // to them.
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/settings", bare}), "unused.ini", "F:\\", backup,
                                     failure)) << failure;
    EXPECT_TRUE(backup.exclusions.empty());
}

// The values are looked up in order: the switch, then the settings file, then a built-in default.
// The test walks down that order, reusing one request object so that a value left over from an
// earlier call would be noticed.
TEST(CommandLineBackup, ListsAndValuesComeFromTheSettingsFileUnlessGiven) {
    bv::test::ScratchFolder folder;
    const std::string settings = folder.path() + "réglages.ini";
    // The folder and key lists have sections of their own, while the single values sit in [Main].
    // The file gives no level, so the 9 expected below comes from the default.
    bv::test::WriteFileBytes(settings,
                             "[Main\\lbDirForSave.Items]\r\nCount=2\r\nItem0=C:\\un\r\nItem1=C:\\deux\\\r\n\r\n"
                             "[Main\\lbKeyForSave.Items]\r\nCount=1\r\nItem0=HKEY_CURRENT_USER\\Software\\X\r\n\r\n"
                             "[Main]\r\neNameForSave.Text=Soir\r\neDirDestinationSave.Text=E:\\Sauv\\\r\n\r\n");
    bv::BackupRequest backup;
    std::string failure;
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/settings", settings}), "unused.ini", "F:\\",
                                     backup, failure)) << failure;
    // The folders come through exactly as written, one without and one with its final backslash.
    // Adding the separator is left to the backup run.
    EXPECT_EQ(backup.folders, (std::vector<std::string>{"C:\\un", "C:\\deux\\"}));
    EXPECT_EQ(backup.keys, std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\X"});
    EXPECT_EQ(backup.name, "Soir");
    EXPECT_EQ(backup.destination, "E:\\Sauv\\");
    EXPECT_EQ(backup.level, 9);
    // The request remembers which settings file it came from; the backup log shows that path on
    // its "Réglages" line.
    EXPECT_EQ(backup.settingsSource, settings);
    EXPECT_EQ(backup.comment, "Créé avec Brimvault");

    // No /settings this time, so the file passed as the second argument is read. Name, destination
    // and level come from the switches, yet the two folders still come from the file: giving some
    // switches does not make the run skip the file.
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/name", "Matin", "/dest", "G:\\", "/level", "3"}),
                                     settings, "F:\\", backup, failure));
    EXPECT_EQ(backup.name, "Matin");
    EXPECT_EQ(backup.destination, "G:\\");
    EXPECT_EQ(backup.level, 3);
    EXPECT_EQ(backup.folders.size(), 2u);

    // The program's own settings file may be missing: the window's defaults, empty lists.
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup"}), folder.path() + "absent.ini", "F:\\Sauvegardes\\",
                                     backup, failure));
    EXPECT_EQ(backup.name, "Sauvegarde-Brimvault");
    EXPECT_EQ(backup.destination, "F:\\Sauvegardes\\");
    EXPECT_TRUE(backup.folders.empty() && backup.keys.empty());

    // One named on the command line must exist; a name that makes no file name is refused.
    EXPECT_FALSE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/settings", folder.path() + "absent.ini"}),
                                      settings, "F:\\", backup, failure));
    // The message names the file the user asked for, with its full path. Falling back to the
    // program's own settings here would back up other folders than the ones the user meant.
    EXPECT_EQ(failure, "Impossible de lire le fichier de réglages \"" + folder.path() + "absent.ini\"");
    EXPECT_FALSE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/name", "a:b"}), settings, "F:\\", backup, failure));
}

}  // namespace

namespace {

// The file limit of a folder: the settings file's, replaced for one run by /maxfiles.
TEST(CommandLineFileLimit, FromTheSettingsFileOrTheSwitch) {
    // The parser turns the text into a number and checks its range at once, so a request that is
    // not Bad holds a limit from 65500 to 10000000. That is why 0 can stand for "absent" in
    // value_or.
    EXPECT_EQ(bv::ParseCommandLine({"/backup", "/MaxFiles", "70000"}).maxFiles.value_or(0), 70000);
    EXPECT_FALSE(bv::ParseCommandLine({"/backup"}).maxFiles);
    struct Case { Args args; CommandError error; std::string subject, other; };
    // 65499 and 10000001 lie one step outside each end of the range. "-70000" counts as a wrong
    // value and not as a missing one, unlike "/level -1", so the user sees the number that was
    // refused. The field other holds that value, or the command when the switch belongs elsewhere,
    // and is empty when there is nothing to add.
    const Case cases[] = {
        {{"/backup", "/maxfiles", "65499"}, CommandError::BadMaxFiles, "/maxfiles", "65499"},
        {{"/backup", "/maxfiles", "10000001"}, CommandError::BadMaxFiles, "/maxfiles", "10000001"},
        {{"/backup", "/maxfiles", "-70000"}, CommandError::BadMaxFiles, "/maxfiles", "-70000"},
        {{"/backup", "/maxfiles", "beaucoup"}, CommandError::BadMaxFiles, "/maxfiles", "beaucoup"},
        {{"/backup", "/maxfiles"}, CommandError::MissingValue, "/maxfiles", ""},
        {{"/backup", "/maxfiles", "/quiet"}, CommandError::MissingValue, "/maxfiles", ""},
        {{"/backup", "/maxfiles", "70000", "/maxfiles", "80000"}, CommandError::Repeated, "/maxfiles", ""},
        {{"/restore", "a.ini", "/maxfiles", "70000"}, CommandError::NotForCommand, "/maxfiles", "/restore"},
    };
    for (const Case& c : cases) {
        auto r = bv::ParseCommandLine(c.args);
        EXPECT_EQ(r.kind, CommandKind::Bad) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.error, c.error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.subject, c.subject) << ::testing::PrintToString(c.args);
        // other is compared even where it should be empty: text left in it for MissingValue or
        // Repeated would mean the parser had filled a field those errors do not use.
        EXPECT_EQ(r.other, c.other) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(bv::CommandErrorText(bv::ParseCommandLine({"/backup", "/maxfiles", "12"})),
              "Ligne de commande incorrecte: valeur incorrecte \"12\" pour \"/maxfiles\" (un nombre de 65500 à 10000000)");

    bv::test::ScratchFolder folder;
    const std::string settings = folder.path() + "réglages.ini";
    bv::BackupRequest backup;
    std::string failure;
    // This file has a [Main] section but no seMaxFiles.Value, so the limit falls back to the
    // lowest allowed value, 65500.
    bv::test::WriteFileBytes(settings, "[Main]\r\nlbDirForSave.Items=\r\n");
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup"}), settings, "F:\\", backup, failure)) << failure;
    EXPECT_EQ(backup.fileLimit, 65500);
    // The same path is rewritten between calls and the new value is seen each time.
    // BackupRequestFor must therefore read the file on every call; a copy kept from the first read
    // would still give 65500 here.
    bv::test::WriteFileBytes(settings, "[Main]\r\nseMaxFiles.Value=250000\r\n");
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup"}), settings, "F:\\", backup, failure)) << failure;
    EXPECT_EQ(backup.fileLimit, 250000);
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/maxfiles", "70000"}), settings, "F:\\", backup,
                                     failure));
    EXPECT_EQ(backup.fileLimit, 70000);
    // A wrong value stops the runs that use it, and only them.
    bv::test::WriteFileBytes(settings, "[Main]\r\nseMaxFiles.Value=12\r\n");
    EXPECT_FALSE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup"}), settings, "F:\\", backup, failure));
    // The message gives section and key as Main\seMaxFiles.Value, so the user can find the entry
    // to correct, and says that nothing was saved.
    EXPECT_EQ(failure, "Limite de fichiers par dossier: valeur incorrecte \"12\" pour Main\\seMaxFiles.Value (un nombre "
                       "de 65500 à 10000000 est attendu). Rien n'a été sauvegardé.");
    // The file still holds 12, but /maxfiles replaces it before it is used, so the run goes ahead.
    // Checking the file's value before looking at the switch would break this.
    ASSERT_TRUE(bv::BackupRequestFor(bv::ParseCommandLine({"/backup", "/maxfiles", "70000"}), settings, "F:\\", backup,
                                     failure));
    EXPECT_EQ(backup.fileLimit, 70000);
}

TEST(CommandLineRetention, KeepSwitchesOnBackupAndPrune) {
    // Each count has a switch of its own and an optional of its own; none of them implies another.
    // A count the line does not give stays empty, so the settings file can still supply it.
    auto backup = bv::ParseCommandLine({"/backup", "/keep", "3", "/KEEPDAILY", "7", "-keepweekly", "4", "/keepmonthly", "12"});
    ASSERT_EQ(backup.kind, CommandKind::Backup);
    // The parser accepts counts from 1 to 999, so 0 cannot be a given value and is a sound
    // fallback for "not set".
    EXPECT_EQ(backup.keepLast.value_or(0), 3);
    EXPECT_EQ(backup.keepDaily.value_or(0), 7);
    EXPECT_EQ(backup.keepWeekly.value_or(0), 4);
    EXPECT_EQ(backup.keepMonthly.value_or(0), 12);
    EXPECT_FALSE(bv::ParseCommandLine({"/backup"}).keepLast);

    // /prune takes the folder as its bare argument and also needs /name, so that a folder shared
    // by several backups is thinned for one of them at a time.
    auto prune = bv::ParseCommandLine({"/prune", "D:\\Sauv", "/name", "Nuit", "/keep", "2", "/dryrun"});
    ASSERT_EQ(prune.kind, CommandKind::Prune);
    EXPECT_EQ(prune.path, "D:\\Sauv");
    EXPECT_EQ(prune.name.value_or(""), "Nuit");
    EXPECT_EQ(prune.keepLast.value_or(0), 2);
    EXPECT_TRUE(prune.dryRun);
    // A prune without /dryrun is a real one. The switch has to be read on each line and never
    // assumed.
    EXPECT_FALSE(bv::ParseCommandLine({"/prune", "D:\\", "/name", "N"}).dryRun);
}

TEST(CommandLineRetention, BadCountsAreNamed) {
    struct Case { Args args; CommandError error; std::string subject, other; };
    // 0 and 1000 lie just outside 1 to 999. A negative or empty text counts as a given but wrong
    // value (BadKeep, quoted in other), while a following switch means the value is missing. For
    // /prune the folder is asked for before the name: "/prune" alone gives MissingArgument, and
    // "/prune D:\" gives NameNeeded.
    const Case cases[] = {
        {{"/backup", "/keep", "0"}, CommandError::BadKeep, "/keep", "0"},
        {{"/backup", "/keep", "-3"}, CommandError::BadKeep, "/keep", "-3"},
        {{"/backup", "/keepdaily", "sept"}, CommandError::BadKeep, "/keepdaily", "sept"},
        {{"/prune", "D:\\", "/name", "N", "/keepweekly", "1000"}, CommandError::BadKeep, "/keepweekly", "1000"},
        {{"/prune", "D:\\", "/name", "N", "/keepmonthly", ""}, CommandError::BadKeep, "/keepmonthly", ""},
        {{"/backup", "/keep"}, CommandError::MissingValue, "/keep", ""},
        {{"/backup", "/keep", "/quiet"}, CommandError::MissingValue, "/keep", ""},
        {{"/prune", "D:\\"}, CommandError::NameNeeded, "/prune", ""},
        {{"/prune"}, CommandError::MissingArgument, "/prune", ""},
        {{"/backup", "/dryrun"}, CommandError::NotForCommand, "/dryrun", "/backup"},
        {{"/restore", "a.ini", "/keep", "2"}, CommandError::NotForCommand, "/keep", "/restore"},
        {{"/prune", "D:\\", "/name", "N", "/level", "2"}, CommandError::NotForCommand, "/level", "/prune"},
    };
    for (const Case& c : cases) {
        auto r = bv::ParseCommandLine(c.args);
        EXPECT_EQ(r.kind, CommandKind::Bad) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.error, c.error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.subject, c.subject) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.other, c.other) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(bv::CommandErrorText(bv::ParseCommandLine({"/backup", "/keep", "-3"})),
              "Ligne de commande incorrecte: valeur incorrecte \"-3\" pour \"/keep\" (un nombre de 1 à 999)");
}

// Each retention rule is settled separately: its switch if given, else the file's value, else 0
// for no such rule. keepAll is false as soon as one source asks for a rule.
TEST(CommandLineRetention, RulesFromTheSettingsFileEachReplacedByItsSwitch) {
    bv::test::ScratchFolder folder;
    const std::string settings = folder.path() + "réglages.ini";
    // Only the last and daily rules are set here, so weekly must come out as 0. The file also
    // turns the recycle bin off, which RetentionRulesFor applies to a setting shared by the whole
    // process.
    bv::test::WriteFileBytes(settings, "[Main]\r\nrbKeepSome.Checked=True\r\nseKeepLast.Value=5\r\n"
                                       "cbKeepDaily.Checked=True\r\nseKeepDaily.Value=7\r\n"
                                       "cbUseCorbeille.Checked=False\r\n");
    bv::RetentionRules rules;
    std::string failure;
    ASSERT_TRUE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup"}), settings, rules, failure)) << failure;
    EXPECT_FALSE(rules.keepAll);
    EXPECT_EQ(rules.last, 5);
    EXPECT_EQ(rules.daily, 7);
    EXPECT_EQ(rules.weekly, 0);
    EXPECT_FALSE(bv::UseRecycleBin());  // the recycle preference comes from the file too
    // The file says last 5 and daily 7. /keep 2 changes last to 2, /keepmonthly 6 adds a rule the
    // file lacks, and daily stays at 7: a switch replaces its own rule and leaves the others
    // alone.
    ASSERT_TRUE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup", "/keep", "2", "/keepmonthly", "6"}), settings,
                                      rules, failure));
    EXPECT_EQ(rules.last, 2);
    EXPECT_EQ(rules.daily, 7);
    EXPECT_EQ(rules.monthly, 6);

    // Without the keys: keep all, unless a switch asks for a rule.
    const std::string none = folder.path() + "absent.ini";
    ASSERT_TRUE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup"}), none, rules, failure));
    EXPECT_TRUE(rules.keepAll);
    // One switch is enough to leave keep-all mode. The rules that were not asked for are 0, so
    // last must not pick up a default count that the user never chose.
    ASSERT_TRUE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup", "/keepweekly", "4"}), none, rules, failure));
    EXPECT_FALSE(rules.keepAll);
    EXPECT_EQ(rules.last, 0);
    EXPECT_EQ(rules.weekly, 4);

    // A wrong count is refused when the run uses it, and only then.
    bv::test::WriteFileBytes(settings, "[Main]\r\nrbKeepSome.Checked=True\r\nseKeepLast.Value=-1\r\n"
                                       "cbKeepDaily.Checked=True\r\nseKeepDaily.Value=0\r\n");
    // Both wrong counts of the file, -1 and 0, are replaced by switches before they are used, so
    // the call succeeds.
    ASSERT_TRUE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup", "/keep", "3", "/keepdaily", "2"}), settings, rules,
                                      failure))
        << failure;
    EXPECT_FALSE(rules.keepAll);
    EXPECT_EQ(rules.last, 3);
    EXPECT_EQ(rules.daily, 2);
    // /keep replaces the -1, but the daily rule is still ticked with a count of 0, so the call
    // fails and names that key.
    EXPECT_FALSE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup", "/keep", "3"}), settings, rules, failure));
    // The successful call above left keepAll false. A refusal sets it back to true, so a caller
    // that went on with these rules would hold "keep everything" and not half-read counts that
    // could cost it sets.
    EXPECT_TRUE(rules.keepAll);
    EXPECT_NE(failure.find("Main\\seKeepDaily.Value"), std::string::npos) << failure;
    // The reverse case: /keepdaily mends the daily rule, and the failure now comes from
    // seKeepLast. The message must quote both the wrong value and its key.
    EXPECT_FALSE(bv::RetentionRulesFor(bv::ParseCommandLine({"/backup", "/keepdaily", "3"}), settings, rules, failure));
    EXPECT_TRUE(rules.keepAll);
    EXPECT_NE(failure.find("\"-1\""), std::string::npos) << failure;
    EXPECT_NE(failure.find("Main\\seKeepLast.Value"), std::string::npos) << failure;
    // The recycle bin setting outlives this test, and the first file turned it off. Without this
    // line later tests in the same process would run with it off.
    bv::SetUseRecycleBin(true);
}

TEST(CommandLine, RestoreOfPickedFiles) {
    // /only may be repeated and keeps its order, while /to may be given once. The final backslash
    // of the second pick is kept, as it is part of what the user typed, and the answer to
    // /ifexists is read in any case.
    auto r = bv::ParseCommandLine({"/restore", "C:\\S-1.ini", "/only", "C:\\Docs\\a.txt", "/ONLY", "C:\\Docs\\Sub\\",
                                   "/to", "D:\\Old", "/ifexists", "Replace", "/quiet"});
    ASSERT_EQ(r.kind, CommandKind::Restore);
    EXPECT_TRUE(r.picked);
    EXPECT_EQ(r.only, (Args{"C:\\Docs\\a.txt", "C:\\Docs\\Sub\\"}));
    EXPECT_EQ(r.to.value_or(""), "D:\\Old");
    EXPECT_EQ(r.ifExists, bv::IfExists::Replace);
    struct Case {
        const char* answer;
        bv::IfExists expected;
    };
    // /ifexists alone is enough to set picked, even with no /only. An empty only list on a picked
    // restore must therefore not be read as a whole restore.
    for (Case c : {Case{"keep", bv::IfExists::KeepBoth}, Case{"SKIP", bv::IfExists::Skip}}) {
        auto one = bv::ParseCommandLine({"/restore", "C:\\S-1.ini", "/ifexists", c.answer});
        EXPECT_TRUE(one.picked);
        EXPECT_EQ(one.ifExists, c.expected);
        EXPECT_TRUE(one.only.empty());
    }
    auto whole = bv::ParseCommandLine({"/restore", "C:\\S-1.ini"});
    // Without any of the pick switches the restore is a whole one. ifExists still has a value,
    // KeepBoth, the choice that overwrites nothing.
    EXPECT_FALSE(whole.picked);
    EXPECT_EQ(whole.ifExists, bv::IfExists::KeepBoth);
}

TEST(CommandLine, ContentsWithPicks) {
    // The parser does not expand the wildcard: the pick stays "C:\Docs\*.txt", to be matched
    // against what the set holds and not against the files on disk.
    auto r = bv::ParseCommandLine({"/contents", "C:\\S-1.ini", "/only", "C:\\Docs\\*.txt"});
    ASSERT_EQ(r.kind, CommandKind::Contents);
    EXPECT_EQ(r.path, "C:\\S-1.ini");
    EXPECT_EQ(r.only, Args{"C:\\Docs\\*.txt"});
    EXPECT_EQ(bv::ParseCommandLine({"/contents", "C:\\S-1.ini"}).kind, CommandKind::Contents);
}

TEST(CommandLine, PickedRestoreRefusals) {
    struct Case {
        Args arguments;
        CommandError error;
        const char* subject;
    };
    // The clean and overwrite switches belong to a whole restore and cannot be mixed with picks.
    // The order does not matter: "/only ... /cleandirs" and "/overwritefiles ... /to" both blame
    // the clean or overwrite switch, so the check must wait until the whole line has been read.
    const Case cases[] = {
        {{"/restore", "C:\\S-1.ini", "/ifexists", "maybe"}, CommandError::BadAnswer, "maybe"},
        {{"/restore", "C:\\S-1.ini", "/only"}, CommandError::MissingValue, "/only"},
        {{"/restore", "C:\\S-1.ini", "/to", "D:\\a", "/to", "D:\\b"}, CommandError::Repeated, "/to"},
        {{"/restore", "C:\\S-1.ini", "/only", "C:\\a", "/cleandirs"}, CommandError::NotForCommand, "/cleandirs"},
        {{"/restore", "C:\\S-1.ini", "/overwritefiles", "/to", "D:\\a"}, CommandError::NotForCommand, "/overwritefiles"},
        {{"/contents", "C:\\S-1.ini", "/to", "D:\\a"}, CommandError::NotForCommand, "/to"},
        {{"/verify", "C:\\S-1.ini", "/only", "C:\\a"}, CommandError::NotForCommand, "/only"},
        {{"/contents"}, CommandError::MissingArgument, "/contents"},
    };
    for (const Case& c : cases) {
        auto r = bv::ParseCommandLine(c.arguments);
        EXPECT_EQ(r.kind, CommandKind::Bad) << c.arguments.back();
        EXPECT_EQ(r.error, c.error) << c.arguments.back();
        EXPECT_EQ(r.subject, c.subject);
    }
}

TEST(CommandLine, ScheduleForms) {
    auto daily = bv::ParseCommandLine({"/schedule", "daily", "02:00", "/settings", "C:\\P\\B.ini"});
    ASSERT_EQ(daily.kind, CommandKind::Schedule);
    // The schedule is an optional and is dereferenced below, so it has to be checked with an
    // ASSERT first.
    ASSERT_TRUE(daily.schedule);
    EXPECT_EQ(bv::ScheduleText(*daily.schedule), "daily 02:00");
    EXPECT_EQ(daily.settingsFile, std::optional<std::string>("C:\\P\\B.ini"));
    EXPECT_FALSE(daily.replace);
    // Days may be given by French short names and the hour with one digit. ScheduleText writes a
    // single form: "lun,mer,ven" and "7:30" come out as "mon,wed,fri 07:30".
    auto weekly = bv::ParseCommandLine({"-SCHEDULE", "Weekly", "lun,mer,ven", "7:30", "/replace"});
    ASSERT_EQ(weekly.kind, CommandKind::Schedule);
    EXPECT_EQ(bv::ScheduleText(*weekly.schedule), "weekly mon,wed,fri 07:30");
    EXPECT_TRUE(weekly.replace);
    auto logon = bv::ParseCommandLine({"/schedule", "logon"});
    ASSERT_EQ(logon.kind, CommandKind::Schedule);
    EXPECT_EQ(logon.schedule->kind, bv::ScheduleKind::Logon);
    auto off = bv::ParseCommandLine({"/schedule", "off", "/replace"});
    ASSERT_EQ(off.kind, CommandKind::Schedule);
    // "off" is still a Schedule request, told apart by its empty schedule. Code that handles the
    // request must test the optional before using it.
    EXPECT_FALSE(off.schedule);
}

TEST(CommandLine, ScheduleRefusals) {
    struct Case {
        Args arguments;
        CommandError error;
        const char* subject;
    };
    // A time where the days should be gives NoDays, while a day list with one unknown name gives
    // BadDays and quotes the whole list, "lun,xyz". "/schedule" alone lacks its argument, but
    // "/schedule daily" lacks a value and the subject is then "daily". Logon takes no time, so
    // "02:00" after it is one argument too many.
    const Case cases[] = {
        {{"/schedule", "daily", "25:00"}, CommandError::BadTime, "25:00"},
        {{"/schedule", "daily", "7h"}, CommandError::BadTime, "7h"},
        {{"/schedule", "weekly", "02:00"}, CommandError::NoDays, "/schedule"},
        {{"/schedule", "weekly", "lun,xyz", "02:00"}, CommandError::BadDays, "lun,xyz"},
        {{"/schedule", "weekly", "lun", "7h"}, CommandError::BadTime, "7h"},
        {{"/schedule", "hourly", "02:00"}, CommandError::BadSchedule, "hourly"},
        {{"/schedule"}, CommandError::MissingArgument, "/schedule"},
        {{"/schedule", "daily"}, CommandError::MissingValue, "daily"},
        {{"/schedule", "logon", "02:00"}, CommandError::Extra, "02:00"},
        {{"/schedule", "off", "/quiet"}, CommandError::NotForCommand, "/quiet"},
        {{"/backup", "/replace"}, CommandError::NotForCommand, "/replace"},
        {{"/schedule", "daily", "02:00", "/backup"}, CommandError::Extra, "/backup"},
    };
    for (const Case& c : cases) {
        auto r = bv::ParseCommandLine(c.arguments);
        EXPECT_EQ(r.kind, CommandKind::Bad) << c.arguments.back();
        EXPECT_EQ(r.error, c.error) << c.arguments.back();
        EXPECT_EQ(r.subject, c.subject) << c.arguments.back();
    }
}

}  // namespace

namespace {

TEST(CommandLineBackup, IncrementalOrFullForThisRun) {
    struct Case { Args args; bool incremental, full; };
    // Neither flag set means the line made no choice, and the settings file decides. That third
    // state is why there are two flags and not one.
    const Case good[] = {
        {{"/backup"}, false, false},
        {{"/backup", "/incremental"}, true, false},
        {{"/backup", "-FULL", "/quiet"}, false, true},
    };
    for (const Case& c : good) {
        auto r = bv::ParseCommandLine(c.args);
        ASSERT_EQ(r.kind, CommandKind::Backup) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.incremental, c.incremental) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.full, c.full) << ::testing::PrintToString(c.args);
    }
    struct Bad { Args args; CommandError error; std::string subject, other; };
    // For two switches that exclude each other, the later one is the subject and the earlier one
    // goes into other, each as typed: "/Full -incremental" gives "/Full" as subject because the
    // parser's test does not depend on which came last.
    const Bad bad[] = {
        {{"/backup", "/incremental", "/full"}, CommandError::NotForCommand, "/full", "/incremental"},
        {{"/backup", "/Full", "-incremental"}, CommandError::NotForCommand, "/Full", "-incremental"},
        {{"/backup", "/full", "/full"}, CommandError::Repeated, "/full", ""},
        {{"/restore", "a.ini", "/incremental"}, CommandError::NotForCommand, "/incremental", "/restore"},
        {{"/prune", "D:\\", "/name", "N", "/full"}, CommandError::NotForCommand, "/full", "/prune"},
        {{"/verify", "a.ini", "/full"}, CommandError::NotForCommand, "/full", "/verify"},
    };
    for (const Bad& c : bad) {
        auto r = bv::ParseCommandLine(c.args);
        EXPECT_EQ(r.kind, CommandKind::Bad) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.error, c.error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.subject, c.subject) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.other, c.other) << ::testing::PrintToString(c.args);
    }
}

// The run's own switch wins over the settings file, and the file's count is checked only when the
// run will be incremental.
TEST(CommandLineBackup, IncrementalChoiceFromTheSettingsUnlessTheRunSays) {
    bv::test::ScratchFolder folder;
    struct Case { const char* main; Args args; bool read, incremental; int fullEvery; };
    // fullEvery defaults to 7. With the box ticked and a count of 0, a plain run is refused, but
    // /full succeeds, since a full set never uses the count, and the default 7 stays in the
    // request. With the box unticked and a count of 3, /incremental turns it on and takes the 3
    // from the file.
    const Case cases[] = {
        {"", {}, true, false, 7},  // an older settings file: full sets
        {"", {"/incremental"}, true, true, 7},
        {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=4\r\n", {}, true, true, 4},
        {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=4\r\n", {"/full"}, true, false, 4},
        {"cbIncremental.Checked=FALSE\r\nseFullEvery.Value=3\r\n", {"/incremental"}, true, true, 3},
        {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=0\r\n", {}, false, false, 7},
        {"cbIncremental.Checked=TRUE\r\nseFullEvery.Value=0\r\n", {"/full"}, true, false, 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets a file of its own, r0.ini, r1.ini and so on, so no row can read the
        // settings of the one before.
        const std::string settings = folder.path() + "r" + std::to_string(n++) + ".ini";
        bv::test::WriteFileBytes(settings, std::string("[Main]\r\n") + c.main);
        Args args{"/backup", "/settings", settings};
        args.insert(args.end(), c.args.begin(), c.args.end());
        bv::BackupRequest backup;
        std::string failure;
        EXPECT_EQ(bv::BackupRequestFor(bv::ParseCommandLine(args), "unused.ini", "F:\\", backup, failure), c.read) << c.main;
        // After a refusal only the message is checked: the request may be partly filled, so its
        // fields are not compared.
        if (!c.read) {
            EXPECT_EQ(failure, "Sauvegardes incrémentielles : valeur incorrecte \"0\" pour Main\\seFullEvery.Value (un "
                               "nombre de 1 à 99 est attendu). Rien n'a été sauvegardé.");
            continue;
        }
        EXPECT_EQ(backup.incremental, c.incremental) << c.main << ::testing::PrintToString(c.args);
        EXPECT_EQ(backup.fullEvery, c.fullEvery) << c.main << ::testing::PrintToString(c.args);
    }
}

}  // namespace
