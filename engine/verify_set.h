#pragma once
// Checking a backup set on demand: every archive read whole (entries inflated, CRCs compared,
// as many entries as the set's log says were added when it says so) and every key export read
// back and parsed. Nothing is written. Knows no window.
#include <string>
#include <string_view>

#include "engine/run_events.h"
#include "engine/run_result.h"

namespace bv {

// Problems (item / detail):
//   IndexMissing  index path                         (outcome Failed)
//   IndexUnsound  index path / why: unreadable, neither folder nor key, or an entry naming a
//                 file outside the index's folder   (outcome Failed, nothing else checked)
//   FileUnsound   archive or export path / why, each damaged or missing file of the set
// Outcome: Cancelled when stopped, Failed when any file is unsound, else Done.
// An encrypted set is read with `password`: every entry's code is checked.
RunResult VerifySet(const std::string& indexPath, const RunEvents& events, std::string_view password = {});

}  // namespace bv
