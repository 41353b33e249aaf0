/*
 * Turns schedules into text and back, and builds the XML that registers one with the Task
 * Scheduler. ParseScheduleText splits the text into words and hands days and time to their own
 * parsers; one bad part rejects the whole text. Days travel as a bit mask whose bit numbers are
 * indexes into kDays, which serves parsing, printing and the XML alike. TaskDefinitionXml passes
 * its variable texts through Element, which escapes them, and IsOwnTaskDefinition later looks for
 * the Source element written there.
 */
#include "base/backup_schedule.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace bv {

namespace {

struct DayName {
  const char* english;
  const char* englishShort;
  const char* french;
  const char* frenchShort;
  const char* element;  // the Task Scheduler's name
};

// The order is part of the format: index i is bit i of a day mask, so Monday must stay first to
// match kMonday and Sunday last to match kSunday. The first four names are compared with lowered
// input and must be lower case; the last goes into the XML unchanged.
constexpr DayName kDays[7] = {
    {"monday", "mon", "lundi", "lun", "Monday"},      {"tuesday", "tue", "mardi", "mar", "Tuesday"},
    {"wednesday", "wed", "mercredi", "mer", "Wednesday"}, {"thursday", "thu", "jeudi", "jeu", "Thursday"},
    {"friday", "fri", "vendredi", "ven", "Friday"},   {"saturday", "sat", "samedi", "sam", "Saturday"},
    {"sunday", "sun", "dimanche", "dim", "Sunday"},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast is needed because tolower is undefined for negative char values, which bytes above
  // 0x7F can be.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Returns at least one part, and keeps empty ones: "a,,b" gives three. The parts are views into
// the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool AllDigits(std::string_view text) {
  // Empty text is refused, so a caller may pass accepted text to stoi knowing that it holds a
  // digit.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Text for an XML element's content.
std::string Escaped(std::string_view text) {
  // Each input character is replaced once and the output is not scanned again, so the & of an
  // inserted entity is not escaped a second time.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Only the text is escaped; the name is written as given and must be a valid element name.
std::string Element(std::string_view name, std::string_view text, std::string_view indent) {
  return std::string(indent) + "<" + std::string(name) + ">" + Escaped(text) + "</" + std::string(name) + ">\n";
}

std::string StartBoundary(const CalendarDay& from, int hour, int minute) {
  char text[32];
  // Without a zone suffix the Task Scheduler takes the moment as local time. The default day at
  // 2:00 gives 2000-01-01T02:00:00.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", from.year, from.month, from.day, hour, minute);
  return text;
}

}  // namespace

std::optional<ClockTime> ParseScheduleTime(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view hours = text.substr(0, colon), minutes = text.substr(colon + 1);
  // These checks must precede stoi, which throws on text without digits or on a number too large.
  // Minutes need exactly two digits, hours one or two.
  if (!AllDigits(hours) || hours.size() > 2 || !AllDigits(minutes) || minutes.size() != 2) return std::nullopt;
  const int hour = std::stoi(std::string(hours)), minute = std::stoi(std::string(minutes));
  if (hour > 23 || minute > 59) return std::nullopt;
  return ClockTime{hour, minute};
}

std::string ScheduleTimeText(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

std::optional<unsigned> ParseScheduleDays(std::string_view text) {
  unsigned days = 0;
  for (std::string_view part : Split(text, ',')) {
    const std::string word = Lower(Trimmed(part));
    int found = -1;
    for (int i = 0; i < 7; ++i)
      if (word == kDays[i].english || word == kDays[i].englishShort || word == kDays[i].french ||
          word == kDays[i].frenchShort)
        found = i;
    // An empty part matches no day, so a doubled or trailing comma rejects the whole list.
    if (found < 0) return std::nullopt;
    // Combining with OR makes order and repeats irrelevant: "mon,wed,fri" gives 1 + 4 + 16 = 21,
    // and "lun,mon" gives just 1.
    days |= 1u << found;
  }
  return days ? std::optional<unsigned>(days) : std::nullopt;
}

std::string ScheduleDaysText(unsigned days) {
  std::string text;
  // Walks the bits from Monday up, so the text has one fixed order however the days were typed: 21
  // gives "mon,wed,fri".
  for (int i = 0; i < 7; ++i)
    if (days & (1u << i)) text += (text.empty() ? "" : ",") + std::string(kDays[i].englishShort);
  return text;
}

std::string ScheduleText(const BackupSchedule& schedule) {
  switch (schedule.kind) {
    case ScheduleKind::Daily: return "daily " + ScheduleTimeText(schedule.hour, schedule.minute);
    case ScheduleKind::Weekly:
      return "weekly " + ScheduleDaysText(schedule.days) + " " + ScheduleTimeText(schedule.hour, schedule.minute);
    case ScheduleKind::Logon: break;
  }
  return "logon";
}

std::optional<BackupSchedule> ParseScheduleText(std::string_view text) {
  std::vector<std::string_view> words;
  // Dropping empty words allows several spaces between words. The day list must hold no spaces
  // itself: "weekly mon, wed 02:00" makes four words and is refused.
  for (std::string_view word : Split(Trimmed(text), ' '))
    if (!word.empty()) words.push_back(word);
  if (words.empty()) return std::nullopt;
  BackupSchedule schedule;
  const std::string kind = Lower(words[0]);
  if (kind == "logon" && words.size() == 1) {
    schedule.kind = ScheduleKind::Logon;
    return schedule;
  }
  // Stays empty for an unknown kind, a wrong number of words or a bad time, so the single test
  // after the branches refuses all three.
  std::optional<ClockTime> time;
  if (kind == "daily" && words.size() == 2) {
    schedule.kind = ScheduleKind::Daily;
    time = ParseScheduleTime(words[1]);
  } else if (kind == "weekly" && words.size() == 3) {
    schedule.kind = ScheduleKind::Weekly;
    std::optional<unsigned> days = ParseScheduleDays(words[1]);
    if (!days) return std::nullopt;
    schedule.days = *days;
    time = ParseScheduleTime(words[2]);
  }
  if (!time) return std::nullopt;
  schedule.hour = time->hour;
  schedule.minute = time->minute;
  return schedule;
}

// The quotes keep a path with spaces in one piece. In the XML, Element writes them as &quot; and
// the XML parser restores them.
std::string TaskCommand(const std::string& program) { return "\"" + program + "\""; }

std::string TaskArguments(const std::string& settingsFile) {
  return "/backup /quiet /settings \"" + settingsFile + "\"";
}

std::string TaskDefinitionXml(const BackupSchedule& schedule, const TaskTarget& target, const CalendarDay& from) {
  std::string xml = "<?xml version=\"1.0\"?>\n";
  xml += "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";
  xml += "  <RegistrationInfo>\n";
  xml += Element("Source", kTaskSource, "    ");
  xml += Element("Description", target.description, "    ");
  xml += "  </RegistrationInfo>\n";
  xml += "  <Triggers>\n";
  if (schedule.kind == ScheduleKind::Logon) {
    xml += "    <LogonTrigger>\n";
    xml += Element("Enabled", "true", "      ");
    // Ties the trigger to this user's logon; without it, a logon by anyone would start the task.
    xml += Element("UserId", target.userId, "      ");
    xml += "    </LogonTrigger>\n";
  } else {
    xml += "    <CalendarTrigger>\n";
    xml += Element("StartBoundary", StartBoundary(from, schedule.hour, schedule.minute), "      ");
    xml += Element("Enabled", "true", "      ");
    if (schedule.kind == ScheduleKind::Daily) {
      xml += "      <ScheduleByDay>\n";
      xml += Element("DaysInterval", "1", "        ");
      xml += "      </ScheduleByDay>\n";
    } else {
      xml += "      <ScheduleByWeek>\n";
      xml += "        <DaysOfWeek>\n";
      // At least one day bit must be set for a weekly schedule, or the DaysOfWeek element is left
      // empty.
      for (int i = 0; i < 7; ++i)
        if (schedule.days & (1u << i)) xml += "          <" + std::string(kDays[i].element) + " />\n";
      xml += "        </DaysOfWeek>\n";
      xml += Element("WeeksInterval", "1", "        ");
      xml += "      </ScheduleByWeek>\n";
    }
    xml += "    </CalendarTrigger>\n";
  }
  xml += "  </Triggers>\n";
  xml += "  <Principals>\n";
  xml += "    <Principal id=\"Author\">\n";
  xml += Element("UserId", target.userId, "      ");
  // The task uses the token of the user's existing session, so no password is stored and it runs
  // only while that user is logged on.
  xml += Element("LogonType", "InteractiveToken", "      ");
  xml += Element("RunLevel", "HighestAvailable", "      ");
  xml += "    </Principal>\n";
  xml += "  </Principals>\n";
  xml += "  <Settings>\n";
  xml += Element("MultipleInstancesPolicy", "IgnoreNew", "    ");
  // A backup of a laptop is made on its battery too.
  xml += Element("DisallowStartIfOnBatteries", "false", "    ");
  xml += Element("StopIfGoingOnBatteries", "false", "    ");
  // The only place where catchUp takes effect here. ScheduleText does not write it, so a caller
  // has to keep it separately.
  xml += Element("StartWhenAvailable", schedule.catchUp ? "true" : "false", "    ");
  xml += Element("Enabled", "true", "    ");
  xml += "  </Settings>\n";
  // Context must equal the id of the Principal above, as this is what makes the action run as that
  // user.
  xml += "  <Actions Context=\"Author\">\n";
  xml += "    <Exec>\n";
  xml += Element("Command", TaskCommand(target.program), "      ");
  xml += Element("Arguments", TaskArguments(target.settingsFile), "      ");
  xml += Element("WorkingDirectory", target.workingFolder, "      ");
  xml += "    </Exec>\n";
  xml += "  </Actions>\n";
  xml += "</Task>\n";
  return xml;
}

// A plain text search, not an XML parse: it needs the exact form Element writes, with no blanks
// inside the tags. A description that quotes this element does not match, because Escaped turns
// its angle brackets into entities.
bool IsOwnTaskDefinition(std::string_view xml) {
  return xml.find("<Source>" + std::string(kTaskSource) + "</Source>") != std::string_view::npos;
}

}  // namespace bv
