// The last run's record and the schedule as the settings file keeps them.
#include "base/last_run.h"

#include <gtest/gtest.h>

#include "base/ini_document.h"
#include "base/schedule_settings.h"
#include "base/tests/test_folder.h"

namespace bv {
namespace {

// The reason ends in a backslash and the fifth value is empty, two texts that a careless line
// format could lose or join to the next line.
TEST(LastRun, ReadsBackWhatWasWritten) {
  test::TestFolder folder;
  const std::string path = LastRunPathFor(folder / "Brimvault.ini");
  // The record lies beside the settings file, under the same name with .ini replaced by .lastrun.
  EXPECT_EQ(path, folder / "Brimvault.lastrun");
  // Nothing has been written yet, so a missing file has to read as no record instead of a record
  // with blank fields.
  EXPECT_FALSE(ReadLastRun(path));
  LastRun run{"17/12/2026 02:00", true, 2, "dossier de destination introuvable : E:\\Sauvegardes\\", "",
              folder / "Brimvault.lastrun.log"};
  ASSERT_TRUE(WriteLastRun(path, run));
  auto read = ReadLastRun(path);
  // Stops here on failure, since the lines below dereference the result.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->when, run.when);
  EXPECT_TRUE(read->quiet);
  EXPECT_EQ(read->outcome, 2);
  EXPECT_EQ(read->reason, run.reason);
  EXPECT_EQ(read->logPath, run.logPath);
}

TEST(LastRun, OnlyAnUnattendedRunThatFailedOrWarnedIsShown) {
  // The quiet flag comes first: outcomes 1 and 2 are shown for a quiet run and not for an attended
  // one. Among quiet runs, 0 and 3 stay silent.
  const struct {
    bool quiet;
    int outcome;
    bool shown;
  } cases[] = {{true, 0, false}, {true, 1, true}, {true, 2, true}, {true, 3, false},
               {true, 4, true}, {false, 1, false}, {false, 2, false}};
  for (const auto& c : cases) {
    LastRun run;
    run.quiet = c.quiet;
    run.outcome = c.outcome;
    EXPECT_EQ(DeservesNotice(run), c.shown) << c.quiet << " " << c.outcome;
  }
}

TEST(ScheduleSettings, StartValuesAndReadBack) {
  // With no entry stored, the reader supplies the start values: off, daily at 02:00, with catching
  // up on.
  IniDocument empty = IniDocument::FromText("");
  AppIniStorage none(empty, "General");
  ScheduleSettings start = ReadScheduleSettings(none);
  EXPECT_FALSE(start.on);
  EXPECT_EQ(ScheduleText(start.schedule), "daily 02:00");
  EXPECT_TRUE(start.schedule.catchUp);

  IniDocument document = IniDocument::FromText("");
  AppIniStorage storage(document, "General");
  ScheduleSettings weekly;
  weekly.on = true;
  // Day names are accepted in French, but the text form comes back in English: "lun,ven" returns
  // as "mon,fri".
  weekly.schedule = *ParseScheduleText("weekly lun,ven 21:30");
  // Has to follow the assignment of the schedule, which would overwrite it. The text form does not
  // show this flag, so it is compared on its own below.
  weekly.schedule.catchUp = false;
  weekly.taskName = "Travail";
  WriteScheduleSettings(storage, weekly);
  // Going through the text proves that the values survive in the file's form and not just in the
  // document in memory.
  IniDocument again = IniDocument::FromText(document.ToText());
  AppIniStorage read(again, "General");
  ScheduleSettings back = ReadScheduleSettings(read);
  EXPECT_TRUE(back.on);
  EXPECT_EQ(ScheduleText(back.schedule), "weekly mon,fri 21:30");
  EXPECT_FALSE(back.schedule.catchUp);
  EXPECT_EQ(back.taskName, "Travail");

  // There is no hour 25 and "maybe" is no boolean text; reading still succeeds and gives the start
  // values.
  IniDocument damaged = IniDocument::FromText("[Main]\r\nSchedule=daily 25:00\r\ncbSchedule.Checked=maybe\r\n");
  AppIniStorage wrong(damaged, "General");
  ScheduleSettings kept = ReadScheduleSettings(wrong);
  EXPECT_FALSE(kept.on);
  EXPECT_EQ(ScheduleText(kept.schedule), "daily 02:00");
}

}  // namespace
}  // namespace bv
