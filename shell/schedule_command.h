#pragma once
// /schedule daily HH:MM | weekly DAYS HH:MM | logon | off [/settings FILE] [/replace]: the
// scheduled backup of a settings file set from a script, as the Options tab sets it.
#include "shell/command_request.h"

namespace bv {

// Exit codes: 0 done, 2 the Task Scheduler unavailable or refusing (nothing registered), 4 a
// task of that name that Brimvault did not make (left as it is without /replace).
int RunSchedule(const CommandRequest& request);

}  // namespace bv
