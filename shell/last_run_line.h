#pragma once
// At start, the Save tab shows a line when the last unattended backup of the program's settings
// file failed or warned: when, what happened, and a link that opens its log.
#include <string>

namespace bv {

class MainWindow;

void RegisterLastRunLine(MainWindow& form, const std::string& settingsPath);

}  // namespace bv
