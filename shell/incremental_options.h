#pragma once
// The Options tab's group "Sauvegardes incrémentielles": save only what changed since the
// previous set, with a full set every N sets (1..99, 7 at first start). A first start has it
// on; a settings file without its keys makes full sets.
#include <string>

namespace bv {

class MainWindow;
struct BackupRequest;

void RegisterIncrementalOptions(MainWindow& form);

// Puts the group's choice into `request`. False, with the box's text in `wrongCount`, when
// incremental sets are on and the box does not hold a number from 1 to 99.
bool IncrementalChoiceFromWindow(const MainWindow& form, BackupRequest& request, std::string& wrongCount);

}  // namespace bv
