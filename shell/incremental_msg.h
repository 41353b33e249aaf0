#pragma once
// Numbers of the texts of the Options tab's "Sauvegardes incrémentielles", in Brimvault's
// string table (texts in resources/strings_incremental.rc; English in the language module).

// A count of "a full backup every N" that is not 1 to 99: in the settings file (%0:s the key,
// %1:s the value) and in the box (%s the value).
#define IDS_FULLEVERY_BAD_SETTING 63800
#define IDS_FULLEVERY_BAD_CONTROL 63801
