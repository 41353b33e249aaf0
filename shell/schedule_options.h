#pragma once
// The Options tab's group "Planification": a backup made on its own every day, on some days of
// the week, or at logon, through a task of the Task Scheduler. "Appliquer" registers the task
// the group shows; unticking "Sauvegarder automatiquement" removes it at once. The group shows
// the next run as the Task Scheduler gives it back, and its choice is kept in the settings file.
#include <string>

namespace bv {

class MainWindow;

void RegisterScheduleOptions(MainWindow& form, const std::string& settingsPath);

}  // namespace bv
