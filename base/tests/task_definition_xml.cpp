// Prints the task definition for one schedule, for the test that reads it back with an XML
// parser of its own: task_definition_xml SCHEDULE CATCHUP(0|1) PROGRAM SETTINGS FOLDER USER DESCRIPTION
#include <cstdio>
#include <cstring>

#include "base/backup_schedule.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fputs("usage: task_definition_xml SCHEDULE CATCHUP PROGRAM SETTINGS FOLDER USER DESCRIPTION\n", stderr);
    return 4;
  }
  auto schedule = bv::ParseScheduleText(argv[1]);
  if (!schedule) {
    std::fprintf(stderr, "not a schedule: %s\n", argv[1]);
    return 4;
  }
  schedule->catchUp = std::strcmp(argv[2], "1") == 0;
  const bv::TaskTarget target{argv[3], argv[4], argv[5], argv[6], argv[7]};
  std::fputs(bv::TaskDefinitionXml(*schedule, target, {2026, 12, 18}).c_str(), stdout);
  return 0;
}
