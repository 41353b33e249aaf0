/*
 * Builds the refusal sentence by putting the pattern and a reason picked by its fault into a
 * string-table template.
 */
#include "engine/exclusion_text.h"

#include "engine/engine_msg.h"
#include "win/string_table.h"

namespace bv {

std::string RefusedPatternText(const std::string& pattern, PatternFault fault) {
    // Stays the reason for a fault that neither test below matches.
    unsigned why = IDS_PATTERN_EMPTY;
    if (fault == PatternFault::BadCharacter) why = IDS_PATTERN_BAD_CHARACTER;
    if (fault == PatternFault::WholeFolder) why = IDS_PATTERN_WHOLE_FOLDER;
    return FormatMsg(LoadMsg(IDS_PATTERN_REFUSED), {pattern, LoadMsg(why)});
}

}  // namespace bv
