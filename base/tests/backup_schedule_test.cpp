/*
 * Pins the text forms of a backup schedule and the task definition made from it. Clock times,
 * weekday lists and whole schedule lines are parsed strictly, giving an empty optional on any
 * fault, and are written back in one fixed form. Weekdays travel as a bit mask with Monday in bit
 * 0 and Sunday in bit 6, so Monday, Wednesday and Friday are 1 + 4 + 16 = 0x15.
 */
#include "base/backup_schedule.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(ScheduleTime, ReadsTheTwentyFourHourClockAndRefusesTheRest) {
  // The hour may have one digit but the minutes need two: "7:30" is read, "12:5" is not.
  struct Case {
    const char* text;
    bool ok;
    int hour, minute;
  } cases[] = {
      {"02:00", true, 2, 0},  {"7:30", true, 7, 30},   {"23:59", true, 23, 59}, {"00:00", true, 0, 0},
      {"25:00", false, 0, 0}, {"24:00", false, 0, 0},  {"7h", false, 0, 0},     {"12:60", false, 0, 0},
      {"12:5", false, 0, 0},  {"", false, 0, 0},       {":30", false, 0, 0},    {"123:00", false, 0, 0},
      {"-1:00", false, 0, 0}, {"1:00pm", false, 0, 0}, {"12:00:00", false, 0, 0}, {" 2:00", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto time = ParseScheduleTime(c.text);
    EXPECT_EQ(time.has_value(), c.ok) << c.text;
    // The check above has already reported a wrong verdict; this guard keeps an empty optional
    // from being dereferenced.
    if (time && c.ok) {
      EXPECT_EQ(time->hour, c.hour) << c.text;
      EXPECT_EQ(time->minute, c.minute) << c.text;
    }
  }
  EXPECT_EQ(ScheduleTimeText(7, 5), "07:05");
}

TEST(ScheduleDays, ReadsFrenchAndEnglishNames) {
  // One unknown or empty item refuses the whole list, while a repeated day merely sets its bit
  // again.
  struct Case {
    const char* text;
    std::optional<unsigned> days;
  } cases[] = {
      {"lun,mer,ven", 0x15u},   {"mon,wed,fri", 0x15u},       {"Lundi,FRIDAY", 0x11u},
      {"dim", 0x40u},           {"sat,sun", 0x60u},            {"mar, jeu", 0x0Au},
      {"mon,mon", 0x01u},       {"", std::nullopt},            {"lun,,ven", std::nullopt},
      {"lun;ven", std::nullopt}, {"monday,funday", std::nullopt}, {"7", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseScheduleDays(c.text), c.days) << c.text;
  EXPECT_EQ(ScheduleDaysText(0x15), "mon,wed,fri");
  EXPECT_EQ(ScheduleDaysText(kEveryDay), "mon,tue,wed,thu,fri,sat,sun");
}

TEST(ScheduleText, ReadsBackWhatItWrites) {
  BackupSchedule weekly;
  weekly.kind = ScheduleKind::Weekly;
  weekly.days = 0x15;
  weekly.hour = 21;
  weekly.minute = 45;
  BackupSchedule daily;
  daily.hour = 2;
  BackupSchedule logon;
  logon.kind = ScheduleKind::Logon;
  for (const BackupSchedule& schedule : {weekly, daily, logon}) {
    const std::string text = ScheduleText(schedule);
    auto read = ParseScheduleText(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->kind, schedule.kind) << text;
    // Comparing the rewritten text covers whichever fields matter to the kind, without naming them
    // for each kind.
    EXPECT_EQ(ScheduleText(*read), text);
  }
  EXPECT_EQ(ScheduleText(weekly), "weekly mon,wed,fri 21:45");
  // Each kind fixes its own parts: daily needs a time, weekly needs days and a time, and logon
  // takes neither.
  for (const char* wrong : {"", "daily", "daily 25:00", "weekly 02:00", "weekly lun 7h", "logon 02:00", "hourly 02:00"})
    EXPECT_FALSE(ParseScheduleText(wrong)) << wrong;
}

TEST(TaskDefinition, MarksItsOwnTasks) {
  TaskTarget target{"C:\\P\\Brimvault.exe", "C:\\P\\Brimvault.ini", "C:\\P\\", "PC\\me", "x"};
  EXPECT_TRUE(IsOwnTaskDefinition(TaskDefinitionXml(BackupSchedule{}, target, {2026, 12, 18})));
  EXPECT_FALSE(IsOwnTaskDefinition("<Task><RegistrationInfo><Author>me</Author></RegistrationInfo></Task>"));
  // The settings path holds a space, so the quotes keep it a single argument.
  EXPECT_EQ(TaskArguments("C:\\a b\\B.ini"), "/backup /quiet /settings \"C:\\a b\\B.ini\"");
}

}  // namespace
}  // namespace bv
