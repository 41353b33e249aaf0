#pragma once
// The Options tab's group "Conservation des sauvegardes": keep all, or the last N sets plus,
// each optional, one a day, a week and a month for so many of them.
#include <optional>
#include <string>

#include "base/retention_rule.h"

namespace bv {

class MainWindow;

// Start values (keep all; 10 sets, 7 days, 4 weeks, 12 months when turned on) and the boxes'
// range 1..999.
void RegisterRetentionOptions(MainWindow& form);

// What is wrong in the group: the words beside the box and the value in it.
struct RetentionControlError {
    std::string label;
    std::string value;
};

// The rules the group shows. A count of a rule that is on must be a number from 1 to 999.
std::optional<RetentionControlError> RetentionRulesFromWindow(const MainWindow& form, RetentionRules& rules);

}  // namespace bv
